// KLIR's texts: help screen, usage line, questions, warnings and messages.
#pragma once

#include <cinttypes>

namespace klir {

// Filled with kMajor and kMinor; %02d pads the minor number to two digits, so 1 and 23 give
// "V1.23".
constexpr char kBanner[] = "KLIR    V%d.%02d Extended Delete.\n";
constexpr int kMajor = 1;
constexpr int kMinor = 23;
// Carried in the program, never printed.
inline constexpr char kIdentification[] = "@(#) KLIR\t1.23 (Brindle Tool Suite) Jun 21 1993";
constexpr char kUsage[] = "KLIR [/Help] [/Options[-|+]] Filespecs ...";
constexpr char kWildcardsLine[] = "     Enhanced wildcards *,?,[],{} may be used in Filespecs.";

// Each entry takes two characters for its %c slots. Each is padded to the same width and has no
// newline, so several entries can share a line in even columns.
constexpr char kSubdirectoriesEntry[] = " %cs%c Search subdirectories              ";
constexpr char kDirectoriesEntry[] = " %cd%c Remove directories also            ";
constexpr char kNoActionEntry[] = " %cn%c No action, just display filenames  ";
constexpr char kPromptEntry[] = " %cp%c Prompt before deleting             ";
constexpr char kReadOnlyEntry[] = " %cr%c Override READ-ONLY protection      ";
constexpr char kVerboseEntry[] = " %cv%c Display names as deleted           ";
constexpr char kAssumeYesEntry[] = " %cy%c Assume yes to initial prompt       ";
constexpr char kZeroEntry[] = " %cz%c Zero contents of file              ";
// Unlike the entries above, this one has a single %c and ends the line itself.
constexpr char kAttributeEntry[] = " %ca  Include/Exclude file by attribute +|-[ndvRASH]\n";

constexpr char kBadAttribute[] = "Unrecognised attribute '%c'.  Use N, D, V, R, A, S, or H.\n";
constexpr char kIncorrectArguments[] = "Incorrect number of arguments.\n";
constexpr char kStandardInput[] = "KLIR: Cannot operate on standard input.\n";

// The two strings are printed with nothing between them.
constexpr char kPathLine[] = "\tPath     : %s%s\n";
constexpr char kFilespecLine[] = "\tFilespec : %s\n";
constexpr char kSubdirectoriesWarning[] = "WARNING! Files in subdirectories will be deleted.";
constexpr char kZeroWarning[] = "WARNING! Files will be unrecoverable (cleared to zero).";
constexpr char kDirectoriesWarning[] = "WARNING! Empty directories will be removed.";
constexpr char kReadOnlyWarning[] = "WARNING! Read-only files will be deleted also.";
constexpr char kConfirmQuestion[] = "Is this what you wish to delete (Y/N) ? ";
constexpr char kYes[] = "Yes";
constexpr char kNo[] = "No";
// The count must be a uint64_t to match PRIu64, and it is right-aligned in eight columns. The %s
// takes the plural ending, for example 3 and "s" give "       3 files deleted."
constexpr char kTotals[] = "%8" PRIu64 " file%s deleted.\n";
// The total of a run with n, which deletes nothing.
constexpr char kTotalsNoAction[] = "%8" PRIu64 " file%s would be deleted.\n";

// %-*s takes an int width before the name and pads the name on the right, so a width of 12 lines
// up the notices.
constexpr char kReadOnlySkipped[] = "%-*s is READ-ONLY, skipped.\n";
// An operand matched directories only, and d is off.
constexpr char kIsDirectory[] = "%s is a directory: /d removes directories\n";
constexpr char kCannotUnprotect[] = "%-*s cannot be made READ_WRITE, skipped.\n";
// Begins with a space so it can follow a name on the same line.
constexpr char kEntryQuestion[] = " (Y/N) ? ";

}  // namespace klir
