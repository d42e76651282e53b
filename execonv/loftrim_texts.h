// LOFTRIM's messages and help screen, word for word as the user sees them.
#pragma once

namespace loftrim {

// Never printed: identifies the program in its binary.
inline constexpr char kIdentification[] = "@(#) LOFTRIM\t1.20 (Brindle Tool Suite) Jun 21 1993";

// These fill kBanner's %d and %02d, so 1 and 20 print as "V1.20"; a minor version of 5 would print
// as "V1.05".
inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 20;
inline constexpr char kBanner[] = "LOFTRIM V%d.%02d Convert COM files to EXE format.\n";
// Square brackets mark the optional parts, and the bracketed extensions are the ones assumed when
// none is given.
inline constexpr char kUsage[] = "LOFTRIM [/Help] InFile[.com] [OutFile[.exe]]";
inline constexpr char kHelpBody[] =
    "LOFTRIM converts executable COM files into executable EXE files suitable for\n"
    "debugging with older versions of DEBUG and CodeView(tm) or manipulation with\n"
    "other EXE programming tools.  The EXE file created will load into memory and\n"
    "execute exactly as the original COM did, except that it will require at least\n"
    "64K of free memory available to run.\n"
    "\n"
    "InFile is the pathname of the file to be converted.  OutFile is the pathname\n"
    "of the destination file where the converted file will be written.  If no\n"
    "extensions are given for InFile or OutFile then COM and EXE will be assumed\n"
    "appropriate.  If OutFile is omitted, then InFile with the extension EXE will\n"
    "be used.\n"
    "\n"
    "Files produced by LOFTRIM may not be converted back to COM files.\n";

inline constexpr char kSourceExtension[] = ".com";
// Begins with "wb", binary write mode, for the destination.
inline constexpr char kDestinationMode[] = "wb,drw";

// Checks, in the order they are made.
inline constexpr char kAlreadyExe[] = "Source file %s is an EXE file already.\n";
// Here the file name comes first and the error text second, the reverse of the output messages
// below.
inline constexpr char kCannotSeekEnd[] = "Cannot seek to the end of %s, %s.\n";
// A COM image must fit in one 64K segment.
inline constexpr char kTooLong[] = "Source file %s is too long to be a COM file.\n";
inline constexpr char kCannotSeekStart[] = "Cannot seek to the start of %s, %s.\n";

// Destination naming.
inline constexpr char kExeExtension[] = ".exe";
// Begins with a space so that it can follow the destination name directly, as kSummary's "%s%s"
// allows.
inline constexpr char kExeNote[] = " (EXE format file)";

// Output, each with the error text and the destination.
inline constexpr char kHeaderWriteFailure[] = "%s while writing EXE header \"%s\".\n";
// Each of these takes the error text first, then the destination name.
inline constexpr char kWriteFailure[] = "%s while writing \"%s\".\n";
inline constexpr char kSeekFailure[] = "%s while seeking in \"%s\".\n";
// Takes three values: the error text, then two file names.
inline constexpr char kCopyFailure[] = "%s while copying \"%s\" to \"%s\".\n";
inline constexpr char kReadOnlyFailure[] = "%s while making \"%s\" read-only.\n";

// Four values: source, destination, a suffix placed right after the destination, and a closing
// text that must end with its own newline.
inline constexpr char kSummary[] = "Source File      : %s\nDestination File : %s%s\n\n%s";
// One sentence runs across the first two lines, split as "self-" and "-modifying".
inline constexpr char kReadOnlyWarning[] =
    "WARNING:  The destination file has been made READ-ONLY to prevent self-\n"
    "-modifying COM files from corrupting themselves.  Such COM files will not\n"
    "modify themselves correctly when in EXE format.\n";

}  // namespace loftrim
