// Every text SWAF shows: help screen, usage errors, prompts, progress and
// failure messages, in one table.
#pragma once

namespace swaf_text {

constexpr int kMajor = 1;
constexpr int kMinor = 18;
// Carried in the program, never printed.
inline constexpr char kIdentification[] = "@(#) SWAF\t1.18 (Brindle Tool Suite) Jun 21 1993";

constexpr char kBanner[] = "SWAF    V%d.%02d Transfer files using floppy disks.\n";
constexpr char kUsage[] = "SWAF [/Help] /GET|/PUT [/Over] <file> [<drive>]";
constexpr char kGetEntry[] = "  %cGET     Transfer <file> from the floppy <drive>.\n";
constexpr char kPutEntry[] = "  %cPUT     Transfer <file> onto the floppy <drive>.\n";
constexpr char kOverEntry[] = "  %cOver    Do not prompt, but overwrite files unconditionally.\n";
constexpr char kLongText[] =
    "SWAF is used to transfer large files to/from a set of floppy disks.  Files\n"
    "are stored on the floppy disk using a simple archive format.  Naive users who\n"
    "inspect SWA files are informed of the contents of the file.\n"
    "\n"
    "SWAF does not require empty diskettes, as it uses all available DOS space for\n"
    "storage before going on to the next diskette.  When restoring files, diskettes\n"
    "may be inserted out of order.";

// Usage errors (standard output, followed by the usage line).
constexpr char kSpecifyOne[] = "Please specify one of /GET or /PUT.";
constexpr char kOnlyOne[] = "Please use only one of /GET or /PUT.";
constexpr char kArgumentCount[] = "Incorrect number of arguments.";
constexpr char kNoBufferMemory[] = "Cannot allocate memory for buffers.";
// The drive of the SWA files has no directory (standard error): named with
// the variable that maps it where one does, else with the error alone.
constexpr char kDriveNotMapped[] = "%s \"%s\": set %s to the medium's directory.\n";
constexpr char kDriveMissing[] = "%s \"%s\"\n";

// The console pieces PUT and GET share.
constexpr char kInsertDisk[] = "Insert disk %lu in %s and press any key : ";
constexpr char kNoKeyboardForDisk[] =
    "SWAF: no keyboard to answer \"Insert disk %lu in %s\"; stopped.\n";
constexpr char kAnswerYes[] = "Yes\n";
constexpr char kAnswerNo[] = "No\n";
constexpr char kAnswerAll[] = "All\n";
constexpr char kAnswerQuit[] = "Quit\n";
// Written over the start of the progress line.
constexpr char kPercent[] = "%02u%%";

// PUT.
constexpr char kPutProgress[] = "  %% %s (Disk %lu)";
constexpr char kPutOverwrite[] = "%s (Disk %lu) exists, Overwrite (Yes/No/All/Quit) ? ";
constexpr char kPutQuit[] = "%lu bytes of %s have been SWAF PUT.\n";
constexpr char kTooLarge[] =
    "%s is too large: SWA files hold files of less than 4 GiB (4294967296 bytes).\n";

// GET.
constexpr char kGetProgress[] = "  %% %s (Disc %lu)";
constexpr char kGetOverwrite[] = "%s exists, Overwrite (Yes/No/All/Quit) ? ";
// Both overwrite questions as named when no keyboard can answer them.
constexpr char kOverwriteQuestion[] = "... exists, Overwrite (Yes/No/All/Quit) ?";
constexpr char kHeaderReadFailure[] = "%s, \"%s\"\n";
constexpr char kOutOfSpace[] = "Out of space for %s.\n";
constexpr char kAlreadyRead[] = "Q: Disk %lu has already been read.\n";
constexpr char kOutOfOrder[] = "Q: Processing disk %lu out of order (was expecting %lu).\n";
constexpr char kOtherSet[] = "Q: Disk %lu belongs to another set.\n";
constexpr char kNotSwaFile[] = "Q: %s is not an SWA file.\n";
constexpr char kDamaged[] = "Q: Disk %lu is damaged: its data does not match its header.\n";
constexpr char kDamagedChecksum[] = "Q: Disk %lu is damaged: its data do not match their checksum.\n";
constexpr char kNotChecked[] =
    "Q: Disk %lu carries no checksum: its data could not be checked.\n";
constexpr char kNoTrackingMemory[] = "Q: Cannot allocate memory for disk cycle tracking.\n";
constexpr char kNoRecordMemory[] = "Q: Cannot register further disk cycles.\n";

}  // namespace swaf_text
