// Every text VULT shows: help screen, option errors, progress, listing,
// totals and the pager prompt.
#pragma once

#include <cinttypes>

namespace vult_text {

inline constexpr int kMajorVersion = 2;
inline constexpr int kMinorVersion = 4;
inline constexpr char kIdentification[] = "@(#) VULT\t2.04 (Brindle Tool Suite) Jun 21 1993";

inline constexpr char kBanner[] = "VULT    V%d.%02d Extended directory display.\n";
inline constexpr char kUsage[] = "VULT [/Help] [/Options[+|-]] Filespecs ...";
inline constexpr char kWildcardLine[] = "     Extended wildcards *,?,[],{} are available in Filespecs.";

inline constexpr char kHelpSubdirectories[] = " %cs%c Search subdirectories.             ";
inline constexpr char kHelpNoSort[] = " %cn%c Do not sort.                       ";
inline constexpr char kHelpBrief[] = " %cb%c Brief display (no attr/date) format";
inline constexpr char kHelpPause[] = " %cp%c Pause every screenful.             ";
inline constexpr char kHelpFullName[] = " %cf%c Full name (includes path) format   ";
inline constexpr char kHelpLowerCase[] = " %cl%c Lower case output                  ";
inline constexpr char kHelpSort[] =
    " %co  Sort output by Unsort/Name/Ext/Date/Size/Ratio/Type +|-[UNEDSYG]\n";
inline constexpr char kHelpAttributes[] = " %ca  Include/Exclude file by attribute +|-[ndvRASH]\n";
inline constexpr char kHelpCreate[] = " %ccreate Display file creation date and time.\n";
inline constexpr char kHelpAccess[] = " %caccess Display file date and time of last access.\n";
inline constexpr char kHelpWrite[] = " %cwrite  Display file date and time of last write.\n";

inline constexpr char kMustBeAlone[] = "Option '%c' must be on its own.\n";
inline constexpr char kBadAttribute[] = "Unrecognised attribute '%c'.  Use N, D, V, R, A, S, or H.\n";
inline constexpr char kBadSortKey[] = "Unrecognised sort option '%c'.  Use U, N, E, D, S, Y, or G.\n";
inline constexpr char kNeedsSortList[] = "%s needs a list of sort orders.\n";

inline constexpr char kDefaultSpecification[] = "*.*";
// The name part that stands for every entry of a directory named alone.
inline constexpr char kAllEntries[] = "*.*";
inline constexpr char kScanning[] = "Scanning ...\r";
inline constexpr char kScanningErased[] = "            \r";
inline constexpr char kSorting[] = "Sorting %" PRIu32 " files...\r";
inline constexpr char kNoWorkspace[] = "VULT: Out of space for workspace.\n";
inline constexpr char kStandardInput[] = "Cannot do directory of standard input. \"-\"\n";
inline constexpr char kNoRoomForSort[] = "No room for sort \"%s\"\n";

inline constexpr char kBytesIn[] = "       %9" PRIu64 " Byte%s in ";
inline constexpr char kFiles[] = "%3" PRIu64 " File%s, %3" PRIu64 " files scanned.\n";
inline constexpr char kBytesAllocated[] = "       %9" PRIu64 " Byte%s allocated.\n";

// "More: [<Enter key>] = ...": the Enter key drawn with the code page 437
// bytes of a left-pointing triangle, a horizontal line and a corner.
inline constexpr char kPagerPrompt[] =
    "More: [\x11\xC4\xD9] = Screen,[ ] = One,[C]ontinuous,[Esc] ?\r";
// The prompt as named on standard error when no keyboard can answer it.
inline constexpr char kPagerQuestion[] = "More: [Enter] = Screen,[ ] = One,[C]ontinuous,[Esc] ?";
// 51 blanks: exactly the width of the prompt.
inline constexpr char kPagerErase[] = "                                                   \r";

}  // namespace vult_text
