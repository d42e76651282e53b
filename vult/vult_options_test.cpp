/*
 * Checks VULT's option reading in two ways. In-process, it scans a built argv into freshly reset
 * settings and reads back toggles, sort keys, date kind, attribute masks and operands. End to end,
 * it runs the program and compares its output streams and exit status. The in-process helpers
 * render settings as short strings, so each table row states its expected result compactly. Error
 * cases run in an empty directory, so no listing mixes into the expected output.
 */
#include "vult_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/program_runner.h"
#include "vult_settings.h"
#include "vult_texts.h"

namespace {

// Reads `arguments` (behind the program name) into fresh settings; returns
// the operands.
std::vector<std::string> readOptions(std::vector<std::string> arguments) {
  resetVultSettings();
  // argv points into the by-value `arguments`, which lives until the scan is done. The program
  // name is a static array because argv needs writable char pointers.
  std::vector<char*> argv;
  static char program[] = "vult";
  argv.push_back(program);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  VultCommandLine commandLine(static_cast<int>(argv.size()), argv.data());
  commandLine.scanOptions();
  // Only the first argCount entries of args are operands.
  return {commandLine.args.begin(), commandLine.args.begin() + commandLine.argCount};
}

RunOptions inDirectory(const TempDir& dir) {
  RunOptions options;
  options.workingDirectory = dir.path();
  return options;
}

std::string keysOf(const VultSettings& settings) {
  std::string keys;
  for (int i = 0; i < settings.sortKeyCount; ++i) {
    // The default list renders as "+G+N": type, then name, both ascending.
    keys += settings.sortKeys[i].descending ? '-' : '+';
    keys += settings.sortKeys[i].letter;
  }
  return keys;
}

std::string togglesOf(const VultSettings& settings) {
  const int16_t values[] = {settings.subdirectories, settings.noSort, settings.brief,
                            settings.pause,          settings.fullName, settings.lowerCase};
  std::string text;
  for (int16_t value : values) text += value ? '1' : '0';
  return text;
}

TEST(VultOptionsTest, InitialSettings) {
  readOptions({});
  EXPECT_EQ(togglesOf(vultSettings), "000110");  // lower case off: protected mode
  EXPECT_EQ(keysOf(vultSettings), "+G+N");
  EXPECT_EQ(vultSettings.dateKind, DateKind::write);
  EXPECT_EQ(vultSettings.attributes.include, 0x31);
}

TEST(VultOptionsTest, TogglesWithSignsAndGroups) {
  const struct {
    std::vector<std::string> arguments;
    const char* toggles;  // s n b p f l
  } cases[] = {
      {{"/s"}, "100110"},
      {{"/S", "/N", "/B", "/P", "/F", "/L"}, "111001"},
      {{"/b", "/sb-"}, "100110"},      // s flipped, b switched off
      {{"-s-b"}, "001110"},            // s switched off, b flipped
      {{"/s+", "/s+"}, "100110"},
      {{"/p-f-"}, "000000"},
      {{"/s/n/b"}, "111110"},
      {{"-s", "-s"}, "000110"},
  };
  // A letter alone flips its toggle, while a trailing '+' or '-' sets or clears it. "/S /N /B /P
  // /F /L" turns 000110 into 111001, and "-s" given twice flips s back to 0.
  for (const auto& c : cases) {
    readOptions(c.arguments);
    EXPECT_EQ(togglesOf(vultSettings), c.toggles) << c.arguments[0];
  }
}

TEST(VultOptionsTest, DateKindsAreWholeWords) {
  const struct {
    std::vector<std::string> arguments;
    DateKind kind;
    const char* toggles;
  } cases[] = {
      {{"/create"}, DateKind::create, "000110"},
      {{"/ACCESS"}, DateKind::access, "000110"},
      {{"/create", "/WRITE"}, DateKind::write, "000110"},
      {{"/s/access"}, DateKind::access, "100110"},
  };
  for (const auto& c : cases) {
    readOptions(c.arguments);
    // The last date word wins, and a word may follow other groups in one argument, as in
    // "/s/access".
    EXPECT_EQ(vultSettings.dateKind, c.kind) << c.arguments[0];
    EXPECT_EQ(togglesOf(vultSettings), c.toggles) << c.arguments[0];
  }
}

TEST(VultOptionsTest, SortLists) {
  const struct {
    std::vector<std::string> arguments;
    const char* keys;
    const char* toggles;
  } cases[] = {
      {{"/on"}, "+N", "000110"},
      {{"/ON"}, "+N", "000110"},
      {{"/o-s"}, "-S", "000110"},
      {{"/o+d-n"}, "+D-N", "000110"},
      {{"/b/onse"}, "+N+S+E", "001110"},
      {{"/on", "/od"}, "+N+D", "000110"},             // a second o appends
      {{"/onedsgyu"}, "+N+E+D+S+G+Y", "000110"},      // the seventh is dropped
      {{"/onedsgy", "/ou"}, "+N+E+D+S+G+Y", "000110"},
      {{"/o", "-d+n"}, "-D+N", "000110"},             // the next argument is the list
      {{"/o", "d/s"}, "+D", "100110"},                // ... and may hold further groups
      {{"/o/s"}, "+G+N", "100110"},                   // an empty list changes nothing
      {{"-o-s"}, "-S", "000110"},                     // '-' before a key is its sign
      {{"-o", "-d"}, "-D", "000110"},
      {{"-o-s-b"}, "-S", "001110"},                   // ... before any other letter a group
      {{"/ou"}, "+U", "000110"},
  };
  // Notable cases: a later 'o' appends, and keys past six are dropped even across arguments. An
  // 'o' alone takes the next argument, whose switch characters start further groups. "U" is stored
  // like any other key.
  for (const auto& c : cases) {
    readOptions(c.arguments);
    EXPECT_EQ(keysOf(vultSettings), c.keys) << c.arguments[0];
    EXPECT_EQ(togglesOf(vultSettings), c.toggles) << c.arguments[0];
  }
}

TEST(VultOptionsTest, AttributeLists) {
  const struct {
    std::vector<std::string> arguments;
    uint16_t include, exclude, require;
  } cases[] = {
      {{"/a"}, 0x37, 0, 0},
      {{"/a-d"}, 0x31, 0x10, 0},
      {{"/ad"}, 0x31, 0, 0x10},
      {{"/s/a+h"}, 0x33, 0, 0},
      {{"/a+h+s-rA"}, 0x37, 0x01, 0x20},
      {{"/a/s"}, 0x31, 0, 0},
      {{"-a-s"}, 0x31, 0x04, 0},  // a '-' before an attribute letter stays in the list
      {{"-a-r-l"}, 0x31, 0x01, 0},  // ... before any other letter it starts a group
  };
  // The masks are compared as raw numbers; "/a" alone changes only the include mask from its
  // default.
  for (const auto& c : cases) {
    readOptions(c.arguments);
    EXPECT_EQ(vultSettings.attributes.include, c.include) << c.arguments[0];
    EXPECT_EQ(vultSettings.attributes.exclude, c.exclude) << c.arguments[0];
    EXPECT_EQ(vultSettings.attributes.require, c.require) << c.arguments[0];
  }
  // The table above cannot show what the '-' did to the toggles, so these two checks do: in "-a-s"
  // s stays off, and in "-a-r-l" l flips on.
  readOptions({"-a-s"});
  EXPECT_EQ(vultSettings.subdirectories, 0);
  readOptions({"-a-r-l"});
  EXPECT_EQ(vultSettings.lowerCase, 1);
}

TEST(VultOptionsTest, OperandsAreCollectedWhereverTheyStand) {
  // Operands keep their order around options, and "-" is collected like any other operand; acting
  // on it is left to runVult.
  EXPECT_EQ(readOptions({"*.txt", "/s", "sub\\*.doc", "-"}),
            (std::vector<std::string>{"*.txt", "sub\\*.doc", "-"}));
  EXPECT_EQ(vultSettings.subdirectories, 1);
  // Here "-s" is the sort list of "/o", so only "x" remains an operand.
  EXPECT_EQ(readOptions({"/o", "-s", "x"}), (std::vector<std::string>{"x"}));
}

// Options that end the program, or report and go on: the real program's
// output and exit status. Run in an empty directory.
TEST(VultOptionsTest, OptionErrorsAndTheirStatuses) {
  const std::string usage = std::string(vult_text::kUsage) + "\n";
  const std::string kNul(1, '\0');  // a sign with nothing behind it
  // In "/write/s" the option error is followed by a no-file report for the same argument. In "/a+"
  // and "/o-" the rejected character printed is a NUL.
  const struct {
    std::vector<std::string> arguments;
    std::string out;
    int status;
  } cases[] = {
      {{"/s!"}, "Option '!' is not supported.\n", 1},
      {{"/sa+h"}, "Option 'a' must be on its own.\n", 1},
      {{"/sO"}, "Option 'O' must be on its own.\n", 1},
      {{"/?x"}, "Option '?' must be on its own.\n", 1},
      {{"/s?"}, "Option '?' must be on its own.\n", 1},
      {{"/writex"}, "Unrecognised option 'w' in \"/writex\".\n", 1},
      {{"/write/s"},
       "Unrecognised option 'w' in \"/write/s\".\nThere is no file or directory \"/write/s\".\n", 1},
      {{"-help/s"}, "Unrecognised option 'h' in \"-help/s\".\n", 1},
      {{"/aX"}, "Unrecognised attribute 'X'.  Use N, D, V, R, A, S, or H.\n", 1},
      {{"/a+"}, "Unrecognised attribute '" + kNul + "'.  Use N, D, V, R, A, S, or H.\n", 1},
      {{"/onq"}, "Unrecognised sort option 'q'.  Use U, N, E, D, S, Y, or G.\n", 1},
      {{"/o-"}, "Unrecognised sort option '" + kNul +
           "'.  Use U, N, E, D, S, Y, or G.\n",
       1},
  };
  TempDir empty;
  for (const auto& c : cases) {
    // For every case stdout must stay empty, stderr must hold the message followed by the usage
    // line, and the status must be 1.
    const ProgramResult result =
        runProgram("vult", c.arguments, inDirectory(empty));
    EXPECT_EQ(result.out, "") << c.arguments[0];
    EXPECT_EQ(result.err, c.out + usage) << c.arguments[0];
    EXPECT_EQ(result.status, c.status) << c.arguments[0];
  }
}

TEST(VultOptionsTest, MissingSortListIsReportedAndTheListingFollows) {
  TempDir dir;
  dir.write("a.txt", "");
  const ProgramResult result =
      runProgram("vult", {"/b", "/o"}, inDirectory(dir));
  // An option error, though the listing goes on.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, std::string("/o needs a list of sort orders.\n") + vult_text::kUsage + "\n");
  // rfind at position 0 checks that the output starts with these lines: the default type-then-name
  // order puts "." and ".." before a.txt.
  EXPECT_EQ(result.out.rfind(".\n..\na.txt\n", 0), 0u) << result.out;
}

std::string helpScreen(char s, const char* toggles) {
  // A toggle marked '1' shows '+', anything else '-'.
  auto mark = [&](int i) { return toggles[i] == '1' ? '+' : '-'; };
  char entries[512];
  snprintf(entries, sizeof entries,
           " %cs%c Search subdirectories.              %cn%c Do not sort.\n"
           " %cb%c Brief display (no attr/date) format %cp%c Pause every screenful.\n"
           " %cf%c Full name (includes path) format    %cl%c Lower case output\n",
           s, mark(0), s, mark(1), s, mark(2), s, mark(3), s, mark(4), s, mark(5));
  // The expected screen is assembled from the literal help text, with `s` as the switch character
  // before each option.
  return std::string("VULT    V2.04 Extended directory display.\n") + kCopyrightLine + "\n\n" +
         "VULT [/Help] [/Options[+|-]] Filespecs ...\n"
         "     Extended wildcards *,?,[],{} are available in Filespecs.\n\n"
         "Where the options are ('+' means currently enabled) :\n" +
         entries + " " + s + "o  Sort output by Unsort/Name/Ext/Date/Size/Ratio/Type +|-[UNEDSYG]\n" +
         " " + s + "a  Include/Exclude file by attribute +|-[ndvRASH]\n" + " " + s +
         "create Display file creation date and time.\n" + " " + s +
         "access Display file date and time of last access.\n" + " " + s +
         "write  Display file date and time of last write.\n";
}

TEST(VultOptionsTest, HelpScreenShowsTheSettingsInForce) {
  const struct {
    std::vector<std::string> arguments;
    char switchChar;
    const char* toggles;
  } cases[] = {
      {{"/?"}, '/', "000110"},
      {{"-HELP"}, '-', "000110"},
      {{"/b/help"}, '/', "001110"},
      {{"/s/?"}, '/', "100110"},
      {{"*.txt", "-s", "-l", "-?"}, '-', "100111"},
  };
  for (const auto& c : cases) {
    // The switch character shown follows the help request's own, so "-HELP" gives '-'. The toggles
    // are those set by options read before it, as "-s -l" before "-?" give 100111.
    const ProgramResult result = runProgram("vult", c.arguments);
    EXPECT_EQ(result.out, helpScreen(c.switchChar, c.toggles)) << c.arguments.back();
    // A help request ends the program with status 0.
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
