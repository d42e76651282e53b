// TYPON's texts: help screen, usage line and messages.
#pragma once

namespace typon {

constexpr int kMajor = 0;
constexpr int kMinor = 42;
// Carried in the program, never printed.
inline constexpr char kIdentification[] = "@(#) TYPON\t0.42 (Brindle Tool Suite) Jun 21 1993";
constexpr char kBanner[] = "TYPON   V%d.%02d Protext \"run off\".\n";
constexpr char kUsage[] = "TYPON [/Help] [/atf] [/v(stv)] Files ...";
constexpr char kOptionsTitle[] = "The options are :\n";
// The option lines, each a format taking the switch character of the help
// request, as every help screen of the suite writes its options.
constexpr const char* kOptionLines[] = {
    " %ca  Do not output ANSI control sequences.\n",
    " %ct  Show the title of each document as it is formatted.\n",
    " %cf  Do not use FormFeeds in the output.\n",
    " %cv  Apply Protext View switches:\n",
    "     %cvs  Show soft spaces and non-break spaces.\n",
    "     %cvt  Show tabs and carriage returns.\n",
    "     %cvv  Show and do not act on control codes.\n",
};
constexpr char kDescription[] =
    "TYPON is a RunOff utility which converts files formatted by the Protext (tm)   \n"
    "wordprocessing system into plain text files.  It uses ANSI control sequences to\n"
    "convert embedded control codes, and requires an ANSI terminal or screen driver\n"
    "to operate effectively.  Optional support for LaserJet and Epson compatible\n"
    "printers is planned for a later version.\n";
constexpr char kSupplier[] = "Protext is available from Arnor Ltd of Peterborough, U.K..";

// Option errors of the view switches.
constexpr char kViewSwitchMissing[] = "Option '%c' must be followed by at least one of 'stv'.\n%s";
constexpr char kUnknownViewSwitch[] = "Unknown flag -v%c.\n";
constexpr char kMustBeOnItsOwn[] = "Option '%c' must be on its own.\n";

// The title line in front of each document with -t.
constexpr char kTitle[] = "\nDocument %s:\n\n";

}  // namespace typon
