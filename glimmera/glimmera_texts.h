// GLIMMERA's messages, prompt and help screen, word for word as the user sees them.
#pragma once

namespace glimmera_text {

// Never printed: identifies the program in its binary.
inline constexpr char kIdentification[] = "@(#) GLIMMERA\t1.00 (Brindle Tool Suite) Jun 21 1993";

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr char kBanner[] = "GLIMMERA V%d.%02d View ANSI files.\n";
inline constexpr char kUsage[] = "GLIMMERA [/Help] [/Options[-|+]] Filespecs ...";
inline constexpr const char* kHelpLines[] = {
    "         Enhanced wildcards *,?,[],{} may be used in Filespecs.",
};
inline constexpr char kSearchSubdirectoriesHelp[] = " %cs%c Search subdirectories.             \n";
inline constexpr char kAttributesHelp[] = " %ca  Include/Exclude files by attribute +|-[ndvRASH]\n";
inline constexpr char kUnrecognisedAttribute[] =
    "Unrecognised attribute '%c' in \"%s\".  Use N, D, V, R, A, S, or H.\n";

// The pager's prompt on the bottom row (yellow on light grey).
inline constexpr char kPromptText[] =
    " --- ANSI More --- Press [Esc] to stop or any other key to continue --- ";

// An input that is the output file itself, which would read back what is
// written to it until the disk is full: "%s \"%s\"" with the name.
inline constexpr char kInputIsOutput[] = "Input file is output file";
// Said on standard error, once, when the screen is too large for the memory
// there is to keep a model of it.
inline constexpr char kNoScreenModel[] =
    "Not enough memory to keep a model of the screen: the prompt's row is left blank.";
// "%d" the art's width, "%d" the terminal's: said once before art wider than
// the terminal is shown.
inline constexpr char kWideArtNote[] = "This picture is %d columns wide; the terminal shows its first %d.";

}  // namespace glimmera_text
