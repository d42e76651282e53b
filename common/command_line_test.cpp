#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "testing/program_runner.h"

namespace {

// A program with the flag letters s and v, the '!' rule and a help screen
// that shows both flags.
int16_t flagS = 0;
int16_t flagV = 0;
const FlagOption kFlags[] = {{'s', &flagS}, {'v', &flagV}};

class ProbeCommandLine : public CommandLine {
 public:
  using CommandLine::CommandLine;
  void showHelp(const char* optionText) override {
    const HelpEntry entries[] = {{" %cs%c Search subdirectories              ", &flagS},
                                 {" %cv%c Verbose                             ", &flagV}};
    HelpScreen screen{"PROBE   V%d.%02d Probe.\n", 1, 5, "PROBE [/Options]"};
    screen.entries = entries;
    screen.entryCount = 2;
    printHelpScreen(screen, switchBefore(optionText));
  }
  void showVersion() override { printVersion("PROBE   V%d.%02d Probe.\n", 1, 5); }
  int handleOption(const char* optionText) override {
    OptionSyntax syntax;
    syntax.usage = "PROBE [/Options]";
    syntax.flags = kFlags;
    syntax.flagCount = 2;
    syntax.bangRule = true;
    return handleOptionLetters(optionText, syntax);
  }
};

struct Scan {
  char switchChar;
  std::vector<std::string> operands;
  int16_t s, v;
};

// An option error or a help request ends the process with its own status,
// which in the middle of a test would pass for success. Outside a child made
// for it, a scan that ends the process fails the test binary instead.
bool scanRunning = false;
bool scanMayEndProgram = false;
void failWhenAScanEndsTheProgram() {
  if (scanRunning && !scanMayEndProgram) {
    fputs("the scan ended the program\n", stderr);
    _exit(3);
  }
}

Scan scan(std::vector<std::string> arguments, int16_t startV = 0) {
  static const bool guarded = atexit(failWhenAScanEndsTheProgram) == 0;
  (void)guarded;
  flagS = 0;
  flagV = startV;
  arguments.insert(arguments.begin(), "probe");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProbeCommandLine commandLine(static_cast<int>(arguments.size()), argv.data());
  scanRunning = true;
  commandLine.scanOptions();
  scanRunning = false;
  Scan result{commandLine.switchChar, {}, flagS, flagV};
  for (int i = 0; i < commandLine.argCount; ++i) result.operands.push_back(commandLine.args[i]);
  EXPECT_EQ(commandLine.args[commandLine.argCount], nullptr);
  return result;
}

ProgramResult scanInChild(std::vector<std::string> arguments) {
  return runInChild([&] {
    scanMayEndProgram = true;
    scan(arguments);
    return 99;  // the scan went on to the end
  });
}

struct ScanCase {
  std::vector<std::string> arguments;
  char switchChar;
  std::vector<std::string> operands;
  int16_t s, v;
};

TEST(CommandLineTest, ScansSwitchCharacterOperandsAndFlags) {
  TempDir dir;
  const std::string existing = dir.path();
  const ScanCase cases[] = {
      {{"-s", "/tmp/x"}, '-', {"/tmp/x"}, 1, 0},
      {{"/s", "-v"}, '/', {"-v"}, 1, 0},
      {{"a", "b"}, 0, {"a", "b"}, 0, 0},
      {{"-s", "--", "-v"}, '-', {"-v"}, 1, 0},
      {{"/s", "//", "/v", "x"}, '/', {"/v", "x"}, 1, 0},
      {{"-"}, '-', {"-"}, 0, 0},
      {{"-s", "-"}, '-', {"-"}, 1, 0},
      {{"-s-v"}, '-', {}, 0, 1},
      {{"-s+v"}, '-', {}, 1, 1},
      {{"-v", "-v"}, '-', {}, 0, 0},
      {{"-S"}, '-', {}, 1, 0},
      {{"x", "-s", "y"}, '-', {"x", "y"}, 1, 0},
      {{"/s+", "/s"}, '/', {}, 0, 0},
      // An absolute path that exists (or whose directory exists) is an
      // operand, never options and never the choice of the switch character.
      {{existing, "-s"}, '-', {existing, }, 1, 0},
      {{existing + "/*.bak", "/s"}, '/', {existing + "/*.bak"}, 1, 0},
      {{existing + "/missing", "-v"}, '-', {existing + "/missing"}, 0, 1},
      {{"/tmp\\*.bak", "-v"}, '-', {"/tmp\\*.bak"}, 0, 1},
      {{"/s/v"}, '/', {}, 1, 1},
      {{existing, "/s"}, '/', {existing}, 1, 0},
  };
  for (const ScanCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    Scan result = scan(c.arguments);
    EXPECT_EQ(result.switchChar, c.switchChar);
    EXPECT_EQ(result.operands, c.operands);
    EXPECT_EQ(result.s, c.s);
    EXPECT_EQ(result.v, c.v);
  }
}

TEST(CommandLineTest, ToggleStartsFromTheCurrentValue) {
  EXPECT_EQ(scan({"-v"}, 1).v, 0);
  EXPECT_EQ(scan({"-v+"}, 1).v, 1);
  EXPECT_EQ(scan({"-v-"}, 1).v, 0);
}

struct ErrorCase {
  std::vector<std::string> arguments;
  std::string out;  // standard output
  std::string err;  // standard error
  int status;
};

// Help screens are results and go to standard output; option errors, with
// the usage line behind them, go to standard error.
TEST(CommandLineTest, OptionErrorsAndHelpEndTheProgram) {
  const std::string usage = "PROBE [/Options]\n";
  const std::string helpSlashOff =
      "PROBE   V1.05 Probe.\n" + std::string(kCopyrightLine) + "\n\nPROBE [/Options]\n\n"
      "Where the options are ('+' means currently enabled) :\n"
      " /s- Search subdirectories               /v- Verbose\n";
  const ErrorCase cases[] = {
      {{"-s?"}, "", "Option '?' must be on its own.\n" + usage, 1},
      {{"-??"}, "", "Option '?' must be on its own.\n" + usage, 1},
      {{"-!"}, "", "Option '!' is not supported.\n" + usage, 1},
      {{"-x"}, "", "Unrecognised option 'x' in \"-x\".\n" + usage, 1},
      {{"-s/v"}, "", "Unrecognised option '/' in \"-s/v\".\n" + usage, 1},
      {{"-help/s"}, "", "Unrecognised option 'h' in \"-help/s\".\n" + usage, 1},
      {{"/?"}, helpSlashOff, "", 0},
      {{"/HeLp"}, helpSlashOff, "", 0},
      {{"-HELP"},
       "PROBE   V1.05 Probe.\n" + std::string(kCopyrightLine) + "\n\nPROBE [/Options]\n\n"
       "Where the options are ('+' means currently enabled) :\n"
       " -s- Search subdirectories               -v- Verbose\n",
       "", 0},
      {{"/v", "/s/?"},
       "PROBE   V1.05 Probe.\n" + std::string(kCopyrightLine) + "\n\nPROBE [/Options]\n\n"
       "Where the options are ('+' means currently enabled) :\n"
       " /s+ Search subdirectories               /v+ Verbose\n",
       "", 0},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    ProgramResult result = scanInChild(c.arguments);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(CommandLineTest, VersionRequestEndsTheScanWithTheVersionLines) {
  const std::string version = "PROBE   V1.05 Probe.\n" + std::string(kCopyrightLine) + "\n";
  struct VersionCase {
    std::vector<std::string> arguments;
    std::string out;  // the version lines, or the operands collected, one a line
    std::string err;
    int status;
  };
  const VersionCase cases[] = {
      {{"--version"}, version, "", 0},
      {{"-s", "x", "--version", "-?"}, version, "", 0},
      // Not a request: an operand behind the end of the options, or where
      // '/' is the switch character, and any other spelling.
      {{"--", "--version"}, "--version\n", "", 0},
      {{"/s", "--version"}, "--version\n", "", 0},
      {{"-s", "x", "--VERSION"}, "", "Unrecognised option 'E' in \"--VERSION\".\nPROBE [/Options]\n", 1},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    ProgramResult result = runInChild([&] {
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.begin(), "probe");
      std::vector<char*> argv;
      for (std::string& a : arguments) argv.push_back(a.data());
      ProbeCommandLine commandLine(static_cast<int>(argv.size()), argv.data());
      commandLine.scanOptions();
      for (int i = 0; i < commandLine.argCount; ++i) printf("%s\n", commandLine.args[i]);
      return 0;
    });
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(CommandLineTest, AsksForVersionLooksAheadWithoutScanning) {
  struct LookAhead {
    std::vector<std::string> arguments;
    bool asks;
  };
  const LookAhead cases[] = {
      {{"-s", "--version"}, true},
      {{"--version", "-x"}, true},
      {{"-s", "--", "--version"}, false},
      {{"/s", "--version"}, false},
      {{"x"}, false},
  };
  for (const LookAhead& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), "probe");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    ProbeCommandLine commandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(commandLine.asksForVersion(), c.asks) << c.arguments.back();
  }
}

// Entries of 40 columns share a line two by two; the line ends after each
// pair, after a lone last one and before an entry with its own line end, so
// the list reads the same at any terminal width and in a file.
TEST(CommandLineTest, HelpEntriesEndTheirLinesInPairs) {
  int16_t on = 1;
  int16_t off = 0;
  const HelpEntry a{" %ca%c Alpha                               ", &on};
  const HelpEntry b{" %cb%c Beta                                ", &off};
  const HelpEntry c{" %cc%c Gamma                               ", &off};
  const HelpEntry list{" %cl  A list option +|-[abc]\n"};
  const HelpEntry lone{" %cz%c Zeta, alone on its line.           \n", &on};
  struct Layout {
    std::vector<HelpEntry> entries;
    std::string out;
  };
  const std::string ab = " /a+ Alpha                                /b- Beta\n";
  const Layout cases[] = {
      {{a, b}, ab},
      {{a, b, c}, ab + " /c- Gamma\n"},
      {{a, b, c, list}, ab + " /c- Gamma\n /l  A list option +|-[abc]\n"},
      {{a, b, list, c}, ab + " /l  A list option +|-[abc]\n /c- Gamma\n"},
      {{lone, list}, " /z+ Zeta, alone on its line.\n /l  A list option +|-[abc]\n"},
      {{a, lone, b}, " /a+ Alpha\n /z+ Zeta, alone on its line.\n /b- Beta\n"},
  };
  for (const Layout& layout : cases) {
    ProgramResult result = runInChild([&] {
      printHelpEntries(layout.entries.data(), layout.entries.size(), '/');
      return 0;
    });
    EXPECT_EQ(result.out, layout.out);
  }
}

TEST(CommandLineTest, DefaultHandlerReportsAndStopsTheScan) {
  const ErrorCase cases[] = {
      {{"-?", "x"}, "Help is not available.\n", "", 0},
      {{"-?x", "y"}, "", "Option ? must be used alone.\n", 0},
      {{"-q", "y"}, "", "Unrecognised option q in \"-q\"\n", 0},
  };
  for (const ErrorCase& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), "probe");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    ProgramResult result = runInChild([&] {
      CommandLine commandLine(static_cast<int>(argv.size()), argv.data());
      commandLine.scanOptions();
      return commandLine.argCount;  // later arguments are not collected
    });
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(CommandLineTest, MoreArgumentsThanTheCountsHoldAreRefused) {
  // A wildcard expanded by the shell can give more names than 16 bits count;
  // the scan must not see a wrapped count (none, or only the first few).
  std::string program = "/usr/bin/probe";
  std::string operand = "x";
  for (int count : {32767, 32768, 40000, 70000}) {
    SCOPED_TRACE(count);
    std::vector<char*> argv(count, operand.data());
    argv[0] = program.data();
    argv.push_back(nullptr);
    ProgramResult result = runInChild([&] {
      CommandLine commandLine(count, argv.data());
      commandLine.scanOptions();
      printf("%d", commandLine.argCount);
      return 0;
    });
    if (count <= 32767) {
      EXPECT_EQ(result.out, std::to_string(count - 1));
      EXPECT_EQ(result.status, 0);
    } else {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "probe: too many arguments (" + std::to_string(count - 1) +
                                "); at most 32766 can be given.\n");
      EXPECT_EQ(result.status, 1);
    }
  }
}

TEST(CommandLineTest, HelpRequestIgnoresCaseOfHelpOnly) {
  EXPECT_TRUE(isHelpRequest("?"));
  EXPECT_TRUE(isHelpRequest("HELP"));
  EXPECT_TRUE(isHelpRequest("hElP"));
  EXPECT_FALSE(isHelpRequest("help/s"));
  EXPECT_FALSE(isHelpRequest("??"));
  EXPECT_FALSE(isHelpRequest("hel"));
}

// The name in messages is the program's own, however the system spelt its
// path: with '\' on Windows (and under wine) and an ending ".exe".
TEST(ProgramNameTest, LastPartOfThePathWithoutExe) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"klir", "klir"},
      {"/usr/bin/klir", "klir"},
      {"Z:\\work\\build\\bin\\klir.exe", "klir"},
      {"C:\\BIN\\KLIR.EXE", "KLIR"},
      {"bin/vult.Exe", "vult"},
      {"c:/dos\\mixed/typon.exe", "typon"},
      {"./klir.exe.bak", "klir.exe.bak"},
      {"exe", "exe"},
      {".exe", ".exe"},     // nothing would be left of the name
      {"a.exe/", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(programNameFromPath(c.path), c.name) << c.path;
}

}  // namespace
