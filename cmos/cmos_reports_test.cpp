/*
 * Checks each report and the fixed-disk row table against literal expected text, building images
 * with imageWith, which sets only the listed addresses. Expectations are written with readable box
 * glyphs and passed through cp437 before comparing, since the reports are code page 437 text.
 * Table-driven tests loop over their cases and tag each failure with the case name, status byte or
 * type number, so one bad case does not hide the rest. The date tests also cover the doubt mark,
 * the country's 12-hour clock and the buffer limit of timeText.
 */
#include "cmos_reports.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "cmos_decode.h"

namespace {

// The report texts are code page 437; the expectations are written with the
// box-drawing glyphs a reader sees, and turned into the code page's bytes.
std::string cp437(std::string text) {
  // Each glyph is a multi-byte UTF-8 sequence replaced by a single byte, so the expected rows end
  // up with the reports' own widths.
  const std::pair<const char*, char> glyphs[] = {
      {"│", '\xB3'}, {"─", '\xC4'}, {"┌", '\xDA'}, {"┬", '\xC2'}, {"┐", '\xBF'},
      {"┼", '\xC5'}, {"└", '\xC0'}, {"┴", '\xC1'}, {"┘", '\xD9'},
  };
  for (const auto& [utf8, byte] : glyphs) {
    // After a replacement the string is shorter and position `at` holds the new byte, so the
    // search resumes at at + 1 and every occurrence is replaced.
    for (size_t at = text.find(utf8); at != std::string::npos; at = text.find(utf8, at + 1)) {
      text.replace(at, std::char_traits<char>::length(utf8), 1, byte);
    }
  }
  return text;
}

// Addresses not listed keep whatever CmosImage's default construction gives them.
CmosImage imageWith(std::initializer_list<std::pair<uint8_t, uint8_t>> bytes) {
  CmosImage image;
  for (const auto& [address, value] : bytes) image.bytes[address] = value;
  return image;
}

// The "C" locale's country information: month-day-year, '/', ':', 24 hours.
const CountryInfo kPlainCountry{0, '/', ':', false};
// Only the last field differs from kPlainCountry; the expectations show it switching the text to a
// 12-hour clock with am/pm.
const CountryInfo kTwelveHourCountry{0, '/', ':', true};

// 21 June 1993, 22:30:01, the alarm at 06:45:00.
CmosImage clockImage(uint8_t statusB) {
  // BCD bytes read as two digits each: century 0x19 and year 0x93 give 1993, printed as 93.
  return imageWith({{kYear, 0x93}, {kCentury, 0x19}, {kMonth, 0x06}, {kDayOfMonth, 0x21}, {kClockHours, 0x22},
                    {kClockMinutes, 0x30}, {kClockSeconds, 0x01}, {kAlarmHours, 0x06}, {kAlarmMinutes, 0x45},
                    {kStatusB, statusB}});
}

// Status B bits as the cases use them: 0x02 is 24-hour mode, 0x20 enables the alarm, 0x01 is DST
// and 0x04 binary mode. Clearing 0x02 adds the doubt mark to both times, and 0x27 still shows DST
// On though both times are Unavailable. The last case shows digits kept as read: minutes 0x9A
// print as 100, nine tens plus ten.
TEST(DateTimeReport, ClockAlarmDoubtMarkAndDst) {
  const struct {
    const char* name;
    CmosImage image;
    // A reference member; each case binds it to a namespace-scope country that outlives the array.
    const CountryInfo& country;
    const char* expected;
  } cases[] = {
      {"24-hour mode, alarm off, no DST", clockImage(0x02), kPlainCountry,
       "Date and Time Information:\n"
       "DateTime: 06/21/93 22:30:01     DST: Off\n"
       "   Alarm: Off\n\n"},
      {"alarm on and DST", clockImage(0x23), kPlainCountry,
       "Date and Time Information:\n"
       "DateTime: 06/21/93 22:30:01     DST: On\n"
       "   Alarm: 06/21/93 06:45:00\n\n"},
      {"12-hour mode marks both times as doubtful", clockImage(0x20), kPlainCountry,
       "Date and Time Information:\n"
       "DateTime: 06/21/93 22:30:01 (bad ?)     DST: Off\n"
       "   Alarm: 06/21/93 06:45:00 (bad ?)\n\n"},
      {"the country's 12-hour clock", clockImage(0x22), kTwelveHourCountry,
       "Date and Time Information:\n"
       "DateTime: 06/21/93 10:30:01 pm     DST: Off\n"
       "   Alarm: 06/21/93 06:45:00 am\n\n"},
      {"binary mode is not decoded", clockImage(0x27), kPlainCountry,
       "Date and Time Information:\n"
       "DateTime: Unavailable     DST: On\n"
       "   Alarm: Unavailable\n\n"},
      {"fields out of range keep their own digits",
       imageWith({{kYear, 0xFF}, {kCentury, 0x20}, {kMonth, 0x00}, {kDayOfMonth, 0x00}, {kClockHours, 0x81},
                  {kClockMinutes, 0x9A}, {kClockSeconds, 0x60}, {kStatusB, 0x00}}),
       kPlainCountry,
       "Date and Time Information:\n"
       "DateTime: 00/00/65 81:100:60 (bad ?)     DST: Off\n"
       "   Alarm: Off\n\n"},
  };
  for (const auto& c : cases) {
    // Adds the case name to any failure inside this iteration.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dateTimeReport(c.image, c.country), c.expected);
  }
}

TEST(TimeText, UnavailableWhenTheTextDoesNotFitItsBuffer) {
  // The fields are set directly and never normalised, so an hour of a billion reaches the text as
  // is; tm_year 93 prints as 93 and the zero-based tm_mon 5 as 06.
  std::tm when{};
  when.tm_year = 93;
  when.tm_mon = 5;
  when.tm_mday = 21;
  when.tm_hour = 22;
  EXPECT_EQ(timeText(when, kPlainCountry), "06/21/93 22:00:00");
  // 31 characters and the NUL fill the 32-character buffer; one more does not fit.
  when.tm_hour = 1000000000;
  when.tm_min = 10000000;
  EXPECT_EQ(timeText(when, kPlainCountry), "06/21/93 1000000000:10000000:00");
  when.tm_min = 100000000;
  // One more minute digit makes 32 characters, one too many with the NUL, so the fallback text
  // comes back instead of a cut one.
  EXPECT_EQ(timeText(when, kPlainCountry), "Unavailable");
}

// 0x03 sets only bits 0 and 1, which leave every mark blank; 0xB8 sets bits 3, 4, 5 and 7,
// starring Hard Drv, Memory, Config and Power.
TEST(DiagnosticsReport, StarsTheFailureBits) {
  const struct {
    uint8_t status;
    const char* line;
  } cases[] = {
      {0x00, "          Time [ ] Hard Drv [ ] Memory [ ] Config [ ] Chksum [ ] Power [ ]\n"},
      {0x03, "          Time [ ] Hard Drv [ ] Memory [ ] Config [ ] Chksum [ ] Power [ ]\n"},
      {0x44, "          Time [*] Hard Drv [ ] Memory [ ] Config [ ] Chksum [*] Power [ ]\n"},
      {0xB8, "          Time [ ] Hard Drv [*] Memory [*] Config [*] Chksum [ ] Power [*]\n"},
      {0xFF, "          Time [*] Hard Drv [*] Memory [*] Config [*] Chksum [*] Power [*]\n"},
  };
  for (const auto& c : cases) {
    // The expected report is the heading, the marks line and an empty line; std::hex prints the
    // failing status in hex.
    EXPECT_EQ(diagnosticsReport(imageWith({{kDiagnosticStatus, c.status}})),
              std::string("Diagnostics' Status: ([*] bad    [ ] OK)\n") + c.line + "\n")
        << std::hex << int(c.status);
  }
}

TEST(EquipmentReport, NoDiskettesAndNoFixedDisk) {
  // Bits 7-6 say two drives, but bit 0 says none is installed; 0x19 is no
  // fixed disk while byte 0x12 is zero.
  EXPECT_EQ(equipmentReport(imageWith({{kEquipment, 0x62}, {kDisketteTypes, 0x24}, {kFirstDiskExtendedType, 1}})),
            "Equipment Information:\n"
            "Display : 80 column CGA\n"
            " Coproc : Installed\n"
            "Floppies: None\n"
            "Hard Drv: None\n"
            "\n");
}

TEST(EquipmentReport, DiskettesAndTheFixedDiskTable) {
  // Types byte 0x47 gives drive 00 type 4 and drive 01 the unlisted type 7; fixed-disk byte 0x2F
  // gives drive 80 type 2 from its high nibble, and its low nibble F sends drive 81 to the second
  // extended byte, 24, which the table lacks.
  EXPECT_EQ(equipmentReport(imageWith({{kEquipment, 0x31}, {kDisketteTypes, 0x47}, {kFixedDiskTypes, 0x2F},
                                       {kSecondDiskExtendedType, 24}})),
            cp437("Equipment Information:\n"
                  "Display : MDA\n"
                  " Coproc : Not Installed\n"
                  "Floppies: 1\n"
                  "Drive 00: 1.4M 3.5-inch\n"
                  "Drive 01: Unknown (type 7)\n"
                  "Hard Drv: \n"
                  "          ┌──────┬──────────┬───────┬──────┬──────┬─────────┬──────┐\n"
                  "          │Drive │ Cylinder │ Heads/│ Pre- │ Land │ Sectors │ Size │\n"
                  "          │ Type │ (Tracks) │ Sides │ Comp │ Zone │ Per Trk │ (MB) │\n"
                  "          │──────┼──────────┼───────┼──────┼──────┼─────────┼──────│\n"
                  "Drive 80: │   2  │    615   │    4  │  300 │  615 │   17    │ 20.4 │\n"
                  "Drive 81: │Unknwn│    ???   │   ??  │  ??? │  ??? │   ??    │ ???? │\n"
                  "          └──────┴──────────┴───────┴──────┴──────┴─────────┴──────┘\n"
                  "\n"));
}

TEST(EquipmentReport, FourDiskettesAndExtendedTypes) {
  const std::string report = equipmentReport(imageWith({{kEquipment, 0xC3}, {kDisketteTypes, 0x12},
                                                        {kFixedDiskTypes, 0xFF}, {kFirstDiskExtendedType, 47},
                                                        {kSecondDiskExtendedType, 15}}));
  // find checks parts only: a count of four still lists just two drive lines, and 0xFF takes both
  // fixed-disk types from the extended bytes, 47 and 15.
  EXPECT_NE(report.find("Display : EGA/VGA\n Coproc : Installed\nFloppies: 4\n"
                        "Drive 00: 360K 5.25-inch\nDrive 01: 1.2M 5.25-inch\nHard Drv: \n"),
            std::string::npos);
  // Type 15 reached through an extended byte still gets its own dashed row rather than a table
  // row.
  EXPECT_NE(report.find(cp437("Drive 80: │  47  │    699   │    7  │  256 │  700 │   17    │ 40.6 │\n"
                              "Drive 81: │  15  │    ---   │   --  │ ---- │  --- │   --    │ ---- │\n")),
            std::string::npos);
}

// The known types with their rows, then the gaps, then a length check over every byte value.
TEST(FixedDiskRow, EveryRowOfTheTable) {
  const struct {
    int type;
    const char* row;
  } rows[] = {
      {0, "│ None │    ---   │   --  │  --- │  --- │   --    │ ---- │"},
      {15, "│  15  │    ---   │   --  │ ---- │  --- │   --    │ ---- │"},
      {1, "│   1  │    306   │    4  │  128 │  305 │   17    │ 10.1 │"},
      {2, "│   2  │    615   │    4  │  300 │  615 │   17    │ 20.4 │"},
      {3, "│   3  │    615   │    6  │  300 │  615 │   17    │ 30.6 │"},
      {4, "│   4  │    940   │    8  │  512 │  940 │   17    │ 62.4 │"},
      {5, "│   5  │    940   │    6  │  512 │  940 │   17    │ 46.8 │"},
      {6, "│   6  │    615   │    4  │ NONE │  615 │   17    │ 20.4 │"},
      {7, "│   7  │    462   │    8  │  256 │  511 │   17    │ 30.6 │"},
      {8, "│   8  │    733   │    5  │ NONE │  733 │   17    │ 30.4 │"},
      {9, "│   9  │    900   │   15  │ NONE │  901 │   17    │112.0 │"},
      {10, "│  10  │    820   │    3  │ NONE │  820 │   17    │ 20.4 │"},
      {11, "│  11  │    855   │    5  │ NONE │  855 │   17    │ 35.4 │"},
      {12, "│  12  │    855   │    7  │ NONE │  855 │   17    │ 49.6 │"},
      {13, "│  13  │    306   │    8  │  128 │  319 │   17    │ 20.3 │"},
      {14, "│  14  │    733   │    7  │ NONE │  733 │   17    │ 42.5 │"},
      {16, "│  16  │    612   │    4  │    0 │  663 │   17    │ 20.5 │"},
      {17, "│  17  │    977   │    5  │  300 │  977 │   17    │ 40.5 │"},
      {18, "│  18  │    977   │    7  │ NONE │  977 │   17    │ 56.7 │"},
      {19, "│  19  │   1024   │    7  │  512 │ 1023 │   17    │ 59.5 │"},
      {20, "│  20  │    733   │    5  │  300 │  732 │   17    │ 30.4 │"},
      {21, "│  21  │    733   │    7  │  300 │  732 │   17    │ 42.5 │"},
      {22, "│  22  │    733   │    5  │  300 │  733 │   17    │ 30.4 │"},
      {23, "│  23  │    306   │    4  │    0 │  336 │   17    │ 10.1 │"},
      {25, "│  25  │    615   │    4  │    0 │  615 │   17    │ 20.4 │"},
      {26, "│  26  │   1024   │    4  │ NONE │ 1023 │   17    │ 34.0 │"},
      {27, "│  27  │   1024   │    5  │ NONE │ 1023 │   17    │ 42.5 │"},
      {28, "│  28  │   1024   │    8  │ NONE │ 1023 │   17    │ 68.0 │"},
      {29, "│  29  │    512   │    8  │  256 │  512 │   17    │ 34.0 │"},
      {30, "│  30  │    615   │    2  │  615 │  615 │   17    │ 10.2 │"},
      {31, "│  31  │    989   │    5  │    0 │  989 │   17    │ 41.0 │"},
      {32, "│  32  │   1020   │   15  │ NONE │ 1024 │   17    │127.0 │"},
      {35, "│  35  │   1024   │    9  │ 1024 │ 1024 │   17    │ 76.5 │"},
      {36, "│  36  │   1024   │    5  │  512 │ 1024 │   17    │ 42.5 │"},
      {37, "│  37  │    830   │   10  │ NONE │  830 │   17    │ 68.8 │"},
      {38, "│  38  │    823   │   10  │  256 │  824 │   17    │ 68.3 │"},
      {39, "│  39  │    615   │    4  │  128 │  664 │   17    │ 20.4 │"},
      {40, "│  40  │    615   │    8  │  128 │  664 │   17    │ 40.8 │"},
      {41, "│  41  │    917   │   15  │ NONE │  918 │   17    │114.1 │"},
      {42, "│  42  │   1023   │   15  │ NONE │ 1024 │   17    │127.3 │"},
      {43, "│  43  │    823   │   10  │  512 │  823 │   17    │ 68.3 │"},
      {44, "│  44  │    820   │    6  │ NONE │  820 │   17    │ 40.8 │"},
      {45, "│  45  │   1024   │    8  │ NONE │ 1024 │   17    │ 68.0 │"},
      {46, "│  46  │    925   │    9  │ NONE │  925 │   17    │ 69.1 │"},
      {47, "│  47  │    699   │    7  │  256 │  700 │   17    │ 40.6 │"},
  };
  for (const auto& r : rows) EXPECT_EQ(fixedDiskRow(r.type), cp437(r.row)) << r.type;

  const std::string unknown = cp437("│Unknwn│    ???   │   ??  │  ??? │  ??? │   ??    │ ???? │");
  // 24, 33 and 34 are gaps inside the table's range; 48, 99 and 255 lie beyond it.
  for (int type : {24, 33, 34, 48, 99, 255}) EXPECT_EQ(fixedDiskRow(type), unknown) << type;
  // All 256 type values give a 58-character row, so the frame's columns line up whichever row is
  // printed.
  for (int type = 0; type < 256; ++type) EXPECT_EQ(fixedDiskRow(type).size(), 58u) << type;
}

TEST(HexDumpReport, SixteenLowerCaseBytesALine) {
  CmosImage image;
  // address * 4 + 3 wraps in uint8_t: address 63 gives 255, the last byte of the dump.
  for (size_t address = 0; address < kCmosImageSize; ++address) image.bytes[address] = uint8_t(address * 4 + 3);
  // Each byte is two lower-case hex digits and a space, so every line ends in a space before its
  // newline.
  EXPECT_EQ(hexDumpReport(image),
            "Hex Dump of CMOS RAM:\n"
            "03 07 0b 0f 13 17 1b 1f 23 27 2b 2f 33 37 3b 3f \n"
            "43 47 4b 4f 53 57 5b 5f 63 67 6b 6f 73 77 7b 7f \n"
            "83 87 8b 8f 93 97 9b 9f a3 a7 ab af b3 b7 bb bf \n"
            "c3 c7 cb cf d3 d7 db df e3 e7 eb ef f3 f7 fb ff \n");
}

}  // namespace
