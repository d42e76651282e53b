// SWAF's command line as a user meets it: the help screen, every usage error
// with its status, and where the SWA file goes for each <drive> argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/program_runner.h"

namespace {

std::string helpScreen(char switchChar) {
  std::string s = std::string(1, switchChar);
  return "SWAF    V1.18 Transfer files using floppy disks.\n"
         "Copyright (c) 1993 The Brindle Tool Suite authors.\n"
         "\n"
         "SWAF [/Help] /GET|/PUT [/Over] <file> [<drive>]\n"
         "\n"
         "Where the options are ('+' means currently enabled) :\n"
         "  " + s + "GET     Transfer <file> from the floppy <drive>.\n"
         "  " + s + "PUT     Transfer <file> onto the floppy <drive>.\n"
         "  " + s + "Over    Do not prompt, but overwrite files unconditionally.\n"
         "\n"
         "SWAF is used to transfer large files to/from a set of floppy disks.  Files\n"
         "are stored on the floppy disk using a simple archive format.  Naive users who\n"
         "inspect SWA files are informed of the contents of the file.\n"
         "\n"
         "SWAF does not require empty diskettes, as it uses all available DOS space for\n"
         "storage before going on to the next diskette.  When restoring files, diskettes\n"
         "may be inserted out of order.\n";
}

const std::string kUsage = "SWAF [/Help] /GET|/PUT [/Over] <file> [<drive>]\n";

struct LineCase {
  std::vector<std::string> args;
  std::string out;
  int status;
};

TEST(SwafCommandLineTest, HelpAndUsageErrors) {
  const LineCase cases[] = {
      {{}, helpScreen('/'), 1},
      {{"/over"}, helpScreen('/'), 1},
      {{"-help"}, helpScreen('-'), 0},
      {{"/?"}, helpScreen('/'), 0},
      // An argument with a second '/' may have been meant as a path.
      {{"/put/?"},
       "Unrecognised option 'p' in \"/put/?\".\nThere is no file or directory \"/put/?\".\n" + kUsage, 1},
      {{"/over/?"},
       "Unrecognised option 'o' in \"/over/?\".\nThere is no file or directory \"/over/?\".\n" + kUsage, 1},
      {{"/PUT", "/PUT", "BIG.DAT"}, "Please specify one of /GET or /PUT.\n" + kUsage, 1},
      {{"/GET", "/PUT", "BIG.DAT"}, "Please use only one of /GET or /PUT.\n" + kUsage, 1},
      {{"/PUT"}, "Incorrect number of arguments.\n" + kUsage, 1},
      {{"-put", "a", "b", "c"}, "Incorrect number of arguments.\n" + kUsage, 1},
      {{"BIG.DAT"}, "Please specify one of /GET or /PUT.\n" + kUsage, 1},
      {{"/x", "BIG.DAT"}, "Unrecognised option 'x' in \"/x\".\n" + kUsage, 1},
      {{"/getx", "BIG.DAT"}, "Unrecognised option 'g' in \"/getx\".\n" + kUsage, 1},
      {{"/!"}, "Option '!' is not supported.\n" + kUsage, 1},
      {{"/??"}, "Option '?' must be on its own.\n" + kUsage, 1},
  };
  for (const LineCase& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    ProgramResult r = runProgram("swaf", c.args);
    // A help screen is the result; a usage error goes to standard error.
    const bool help = c.out.rfind("SWAF    V", 0) == 0;
    EXPECT_EQ(r.out, help ? c.out : "");
    EXPECT_EQ(r.err, help ? "" : c.out);
    EXPECT_EQ(r.status, c.status);
  }
}

// Where PUT writes the SWA file and which drive its prompt names, for each
// form of <drive>. Without a terminal the first pause goes on, so a file that
// fits one medium is stored from a script.
TEST(SwafCommandLineTest, WhereTheSwaFileGoes) {
  TempDir dir;
  dir.write("BIG.DAT", "some bytes");
  std::filesystem::create_directories(dir.file("A/sub"));
  std::filesystem::create_directories(dir.file("media/usb"));
  // The drive of the test's directories: C: on Linux, under wine the drive
  // of the Linux root.
  const std::string currentDrive = programsUnderWine() ? "Z:" : "C:";
  struct Case {
    std::vector<std::string> args;
    std::string swaFile;
    std::string prompt;
  } cases[] = {
      {{"/put", "BIG.DAT"}, "A/BIG.swa", "Insert disk 1 in A: and press any key : "},
      {{"/put", "BIG.DAT", "A:sub\\"}, "A/sub/BIG.swa", "Insert disk 1 in A: and press any key : "},
      {{"/put", "BIG.DAT", "A:sub/x"}, "A/sub/BIG.swa", "Insert disk 1 in A: and press any key : "},
      {{"-put", dir.file("BIG.DAT"), dir.file("media/usb/")}, "media/usb/BIG.swa",
       "Insert disk 1 in " + currentDrive + " and press any key : "},
      // A last component that is a directory is taken as one, and so is a
      // link to one: the SWA file goes where it leads, not beside the link.
      {{"-put", "BIG.DAT", dir.file("media/usb")}, "media/usb/BIG.swa",
       "Insert disk 1 in " + currentDrive + " and press any key : "},
      {{"-put", "BIG.DAT", dir.file("usb-link")}, "media/usb/BIG.swa",
       "Insert disk 1 in " + currentDrive + " and press any key : "},
  };
  std::filesystem::create_directory_symlink("media/usb", dir.file("usb-link"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.swaFile);
    // On Windows a drive letter is a drive of the system: only a directory
    // stands for the medium there.
    if (programsUnderWine() && c.prompt.find(" A: ") != std::string::npos) continue;
    RunOptions options;
    options.workingDirectory = dir.path();
    options.environment["BRINDLE_DRIVE_A"] = dir.file("A");
    ProgramResult r = runProgram("swaf", c.args, options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("SWAF    V1.18 Transfer files using floppy disks.\n" + c.prompt, 0), 0u)
        << r.out;
    EXPECT_EQ(TempDir::read(dir.file(c.swaFile)).size(), 128u + 10u);
    std::filesystem::remove(dir.file(c.swaFile));
    EXPECT_FALSE(std::filesystem::exists(dir.file("BIG.swa")));
  }
}

TEST(SwafCommandLineTest, CarriesItsIdentification) {
  EXPECT_NE(TempDir::read(programPath("swaf")).find("@(#) SWAF\t1.18 (Brindle Tool Suite) Jun 21 1993"),
            std::string::npos);
}

// No diskette brings a missing drive: it is reported before the first
// prompt, on Linux naming the variable that maps it.
TEST(SwafCommandLineTest, UnmappedDriveIsReportedBeforeAnyPrompt) {
  TempDir dir;
  dir.write("BIG.DAT", "x");
  RunOptions options;
  options.workingDirectory = dir.path();
  options.unsetEnvironment = {"BRINDLE_DRIVE_A", "BRINDLE_DRIVE_B"};
  struct Case {
    std::vector<std::string> args;
    std::string err;       // the error and the SWA file
    std::string variable;  // that maps the drive on Linux
  } cases[] = {
      {{"/put", "BIG.DAT"}, "No driver for that device \"A:BIG.swa\"", "BRINDLE_DRIVE_A"},
      {{"/get", "BIG.DAT", "b:"}, "No driver for that device \"b:BIG.swa\"", "BRINDLE_DRIVE_B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    ProgramResult r = runProgram("swaf", c.args, options);
    EXPECT_EQ(r.out, "SWAF    V1.18 Transfer files using floppy disks.\n");
    // Windows has no variable for a drive: a drive there is the system's.
    EXPECT_EQ(r.err, programsUnderWine() ? c.err + "\n"
                                         : c.err + ": set " + c.variable + " to the medium's directory.\n");
    EXPECT_EQ(r.status, 1);
  }
  EXPECT_EQ(TempDir::read(dir.file("BIG.DAT")), "x");
}

}  // namespace
