// CMOS's texts: help screen, option messages, report headings and lines, and
// the fixed-disk type table with its frame. The report texts are code page
// 437: 0xB3 is the vertical bar, 0xC4 the horizontal line, and so on.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- command line

inline constexpr char kUsage[] = "CMOS [-Help] [-All] [-dsex]";
inline constexpr char kBanner[] = "CMOS    V%d.%02d View the contents of the CMOS on an AT.\n";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 20;
// Carried in the program, never printed.
inline constexpr char kIdentification[] = "@(#) CMOS\t1.20 (Brindle Tool Suite) Jun 21 1993";

// Help lines of the four report switches (switch character, '+' or '-').
inline constexpr char kHelpDateTime[] = " %cd%c Display date and time.             ";
inline constexpr char kHelpStatus[] = " %cs%c Display status of diagnostics.     ";
inline constexpr char kHelpEquipment[] = " %ce%c Display equipment information.     ";
inline constexpr char kHelpDump[] = " %cx%c Dump CMOS RAM in hexadecimal.      ";
inline constexpr char kHelpAll[] = " %ca  Display all options.\n";

inline constexpr char kPleaseSpecify[] = "Please specify what to display.\n\n";
inline constexpr char kCannotRead[] = "CMOS RAM cannot be read on this machine: %s\n";
// Why: the image file named by BRINDLE_CMOS_IMAGE...
inline constexpr char kImageError[] = "%s: %s";
inline constexpr char kImageNotRegular[] = "%s: not a regular file (a FIFO, device or socket is never read)";
inline constexpr char kImageTooShort[] = "%s: the image holds %zu bytes, %zu are needed";
// ... or the chip's ports, in the host's words.
inline constexpr char kChipUnsettled[] = "the chip's bytes kept changing: no two of %d readings agreed";
// After a failure of the ports: the way that needs none.
inline constexpr char kImageHint[] =
    "A saved image of the chip's first 64 bytes can be read instead: name its file in BRINDLE_CMOS_IMAGE.\n";

// ---------------------------------------------------------------- date and time

inline constexpr char kDateTimeHeading[] = "Date and Time Information:\n";
inline constexpr char kDateTimeLabel[] = "DateTime: ";
inline constexpr char kAlarmLabel[] = "   Alarm: ";
inline constexpr char kDoubtMark[] = " (bad ?)";
inline constexpr char kDstFormat[] = "     DST: %s\n";
inline constexpr char kOn[] = "On";
inline constexpr char kOff[] = "Off";
inline constexpr char kUnavailable[] = "Unavailable";
// The buffer the date and time text is made in; the text must fit with its NUL.
inline constexpr unsigned kTimeTextSize = 32;

// ---------------------------------------------------------------- diagnostics

inline constexpr char kDiagnosticsHeading[] = "Diagnostics' Status: ([*] bad    [ ] OK)\n";
inline constexpr char kDiagnosticsFormat[] =
    "          Time [%c] Hard Drv [%c] Memory [%c] Config [%c] Chksum [%c] Power [%c]\n";

// ---------------------------------------------------------------- equipment

inline constexpr char kEquipmentHeading[] = "Equipment Information:\n";
inline constexpr char kDisplayFormat[] = "Display : %s\n";
inline constexpr char kCoprocessorFormat[] = " Coproc : %sInstalled\n";
inline constexpr char kCoprocessorMissing[] = "Not ";
inline constexpr char kFloppiesLabel[] = "Floppies: ";
inline constexpr char kHardDrivesLabel[] = "Hard Drv: ";
inline constexpr char kNone[] = "None";
inline constexpr char kDriveFormat[] = "Drive %02x: %s\n";
// Display adapters by bits 4 and 5 of the equipment byte.
inline constexpr const char* kDisplayNames[] = {"EGA/VGA", "40 column CGA", "80 column CGA", "MDA"};
// Diskette drive types 0 to 4; any other type is shown with kUnknownDisketteType.
inline constexpr const char* kDisketteTypeNames[] = {"None", "360K 5.25-inch", "1.2M 5.25-inch", "720K 3.5-inch",
                                                     "1.4M 3.5-inch"};
inline constexpr char kUnknownDisketteType[] = "Unknown (type %d)";
inline constexpr char kHardDrivesFormat[] = "\n%s\nDrive %02x: %s\nDrive %02x: %s\n%s\n";

// ---------------------------------------------------------------- hex dump

inline constexpr char kDumpHeading[] = "Hex Dump of CMOS RAM:\n";
inline constexpr char kDumpByteFormat[] = "%02x ";

// ---------------------------------------------------------------- fixed-disk types

// The frame of the table, each line behind 10 blanks.
inline constexpr char kFrameIndent[] = "          ";
inline constexpr char kFrameTop[] =
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
inline constexpr char kFrameHead1[] =
    "\xB3" "Drive \xB3 Cylinder \xB3 Heads/\xB3 Pre- \xB3 Land \xB3 Sectors \xB3 Size \xB3";
inline constexpr char kFrameHead2[] =
    "\xB3 Type \xB3 (Tracks) \xB3 Sides \xB3 Comp \xB3 Zone \xB3 Per Trk \xB3 (MB) \xB3";
// The separator under the head begins and ends with a bar, not a T-piece.
inline constexpr char kFrameSeparator[] =
    "\xB3\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xB3";
inline constexpr char kFrameBottom[] =
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xD9";

// Rows that do not follow the layout of the numbered rows, given whole.
inline constexpr char kRowNone[] =
    "\xB3 None \xB3    ---   \xB3   --  \xB3  --- \xB3  --- \xB3   --    \xB3 ---- \xB3";
inline constexpr char kRowType15[] =
    "\xB3  15  \xB3    ---   \xB3   --  \xB3 ---- \xB3  --- \xB3   --    \xB3 ---- \xB3";
inline constexpr char kRowUnknown[] =
    "\xB3" "Unknwn\xB3    ???   \xB3   ??  \xB3  ??? \xB3  ??? \xB3   ??    \xB3 ???? \xB3";

// A numbered row: type, cylinders, heads, pre-compensation (a text, since
// some read "NONE"), landing zone, sectors per track, size in megabytes.
inline constexpr char kRowFormat[] =
    "\xB3%4d  \xB3%7d   \xB3%5d  \xB3%5s \xB3%5d \xB3%5d    \xB3%5s \xB3";

// One known fixed-disk type.
struct FixedDiskType {
  uint8_t type;
  uint16_t cylinders;
  uint8_t heads;
  const char* precompensation;  // a cylinder number, or "NONE"
  uint16_t landingZone;
  uint8_t sectors;
  const char* megabytes;
};

// The known types in table order (15 has a row of its own; 24, 33 and 34
// have none).
inline constexpr FixedDiskType kFixedDiskTypeTable[] = {
    {1, 306, 4, "128", 305, 17, "10.1"},      {2, 615, 4, "300", 615, 17, "20.4"},
    {3, 615, 6, "300", 615, 17, "30.6"},      {4, 940, 8, "512", 940, 17, "62.4"},
    {5, 940, 6, "512", 940, 17, "46.8"},      {6, 615, 4, "NONE", 615, 17, "20.4"},
    {7, 462, 8, "256", 511, 17, "30.6"},      {8, 733, 5, "NONE", 733, 17, "30.4"},
    {9, 900, 15, "NONE", 901, 17, "112.0"},   {10, 820, 3, "NONE", 820, 17, "20.4"},
    {11, 855, 5, "NONE", 855, 17, "35.4"},    {12, 855, 7, "NONE", 855, 17, "49.6"},
    {13, 306, 8, "128", 319, 17, "20.3"},     {14, 733, 7, "NONE", 733, 17, "42.5"},
    {16, 612, 4, "0", 663, 17, "20.5"},       {17, 977, 5, "300", 977, 17, "40.5"},
    {18, 977, 7, "NONE", 977, 17, "56.7"},    {19, 1024, 7, "512", 1023, 17, "59.5"},
    {20, 733, 5, "300", 732, 17, "30.4"},     {21, 733, 7, "300", 732, 17, "42.5"},
    {22, 733, 5, "300", 733, 17, "30.4"},     {23, 306, 4, "0", 336, 17, "10.1"},
    {25, 615, 4, "0", 615, 17, "20.4"},       {26, 1024, 4, "NONE", 1023, 17, "34.0"},
    {27, 1024, 5, "NONE", 1023, 17, "42.5"},  {28, 1024, 8, "NONE", 1023, 17, "68.0"},
    {29, 512, 8, "256", 512, 17, "34.0"},     {30, 615, 2, "615", 615, 17, "10.2"},
    {31, 989, 5, "0", 989, 17, "41.0"},       {32, 1020, 15, "NONE", 1024, 17, "127.0"},
    {35, 1024, 9, "1024", 1024, 17, "76.5"},  {36, 1024, 5, "512", 1024, 17, "42.5"},
    {37, 830, 10, "NONE", 830, 17, "68.8"},   {38, 823, 10, "256", 824, 17, "68.3"},
    {39, 615, 4, "128", 664, 17, "20.4"},     {40, 615, 8, "128", 664, 17, "40.8"},
    {41, 917, 15, "NONE", 918, 17, "114.1"},  {42, 1023, 15, "NONE", 1024, 17, "127.3"},
    {43, 823, 10, "512", 823, 17, "68.3"},    {44, 820, 6, "NONE", 820, 17, "40.8"},
    {45, 1024, 8, "NONE", 1024, 17, "68.0"},  {46, 925, 9, "NONE", 925, 17, "69.1"},
    {47, 699, 7, "256", 700, 17, "40.6"},
};
inline constexpr uint8_t kFixedDiskTypeWithOwnRow = 15;
