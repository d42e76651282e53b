// KANTREL's messages and help screen, word for word as the user sees them.
#pragma once

namespace kantrel {

// Never printed: identifies the program in its binary.
inline constexpr char kIdentification[] = "@(#) KANTREL\t1.21 (Brindle Tool Suite) Jun 21 1993";

// The banner formats these with %d.%02d, so 1 and 21 show as "1.21".
inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 21;
inline constexpr char kBanner[] = "KANTREL V%d.%02d Convert EXE files to BIN or COM format.\n";
// The usage line has no newline of its own; the tests see one printed after it.
inline constexpr char kUsage[] = "KANTREL [/Help] InFile[.exe] [OutFile[.com]]";
inline constexpr char kHelpBody[] =
    "KANTREL will convert EXE files produced by a LINK utility into executable COM\n"
    "files or binary image BIN files, depending from the value of the initial IP\n"
    "in the EXE file's header.  If it is 0x0 then a BIN format file is produced,\n"
    "and if it is 0:0x100 a COM format file is produced.\n"
    "\n"
    "InFile is the pathname of the file to be converted.  OutFile is the pathname\n"
    "of the destination file where the converted file will be written.  If no\n"
    "extensions are given for InFile or OutFile then EXE, BIN, or COM will be\n"
    "assumed as appropriate.  If OutFile is omitted, then InFile with the extension\n"
    "replaced by BIN or COM will be used.\n"
    "\n"
    "With /S followed by a hexadecimal segment (/S1000 or /S 1000), a BIN image\n"
    "that has segment relocations is converted for loading at that segment: the\n"
    "segment is added to every word that the EXE's relocation table names.\n"
    "\n";

inline constexpr char kSourceExtension[] = ".exe";
inline constexpr char kDestinationMode[] = "w+b,drw";

// Segment base option.
inline constexpr char kNeedsSegmentBase[] = "%s needs a hexadecimal segment base.\n";
inline constexpr char kTrailingGarbage[] = "Trailing garbage in hexadecimal number %s.\n";

// Checks, in the order they are made.
inline constexpr char kTooShort[] = "Source file %s is too short to be an EXE file.\n";
inline constexpr char kNotExe[] = "Cannot convert.  Source file %s is not an EXE file.\n";
// %04X always prints four upper-case hex digits, so an IP of 0x10 shows as "0x0010".
inline constexpr char kBadInitialIp[] = "Cannot convert.  Source file %s has an initial IP of 0x%04X.\n";
inline constexpr char kStackSegment[] = "Cannot convert.  Source file %s has a stack segment declared.\n";
inline constexpr char kCodeSegment[] = "Cannot convert.  Source file %s has a code segment declared.\n";
inline constexpr char kOverlay[] = "Cannot convert.  Source file %s is an overlay file.\n";
inline constexpr char kNewFormat[] = "Cannot convert.  Source file %s is a Windows or OS/2 file.\n";
inline constexpr char kOver64K[] = "Cannot convert %s, load image exceeds 64K.\n";
inline constexpr char kHasStack[] = "Cannot convert.  Source file %s has a stack.\n";
// As in kCannotReadRelocations, the second %s is the reason, such as "Unexpected end of file".
inline constexpr char kCannotFindImage[] = "Cannot find EXE image in %s, %s.\n";
inline constexpr char kComRelocations[] = "Cannot convert.  Source file %s has segment relocations.\n";
inline constexpr char kNeedsBase[] = "Cannot convert.  Source file %s needs a base segment for relocation.\n";
inline constexpr char kCannotReadRelocations[] = "Cannot read the relocation table of %s, %s.\n";
inline constexpr char kRelocationOutside[] =
    "Cannot convert.  Source file %s has a relocation item outside its load image.\n";

// Destination naming.
inline constexpr char kComExtension[] = ".com";
inline constexpr char kBinExtension[] = ".bin";
// These are appended to the destination name in the summary when its extension does not match the
// format the initial IP selects.
inline constexpr char kComNote[] = " (COM format file)";
inline constexpr char kBinNote[] = " (BIN format file)";

// Copy and summary.
inline constexpr char kCopyFailure[] = "%s while copying \"%s\" to \"%s\".\n";
inline constexpr char kFlushFailure[] = "%s \"%s\".\n";
// The format note follows the destination name, as the tests' summaries show.
inline constexpr char kSummary[] = "Source File      : %s%s\nDestination File : %s%s\n";

}  // namespace kantrel
