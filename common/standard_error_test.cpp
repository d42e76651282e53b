// The suite's rule for its two output streams, over all nine programs:
// every error, warning and failure line goes to standard error, exactly, and
// never to standard output, where results alone stand. The real programs in
// a temporary directory, their output collected through pipes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/program_runner.h"

namespace {

struct FailureCase {
  const char* program;
  std::vector<std::string> args;
  std::string err;  // standard error, exactly
};

const std::string kKlirUsage = "KLIR [/Help] [/Options[-|+]] Filespecs ...\n";
const std::string kVultUsage = "VULT [/Help] [/Options[+|-]] Filespecs ...\n";

TEST(StandardErrorTest, FailureLinesGoToStandardErrorOnly) {
  const FailureCase cases[] = {
      {"klir", {"/x", "a"}, "Unrecognised option 'x' in \"/x\".\n" + kKlirUsage},
      {"klir", {"/y", "nothing.*"}, "File not found \"nothing.*\"\n"},
      {"klir", {"/y", "ro.txt"}, "ro.txt           is READ-ONLY, skipped.\n"},
      {"klir", {"/y", "/d", "full"}, "Directory not empty \"full\"\n"},
      {"klir", {"/y", "full"}, "full is a directory: /d removes directories\n"},
      {"klir", {"/s"}, "Incorrect number of arguments.\n\n"},
      {"klir", {"/usr/shar/doc"},
       "Unrecognised option 'u' in \"/usr/shar/doc\".\nThere is no file or directory \"/usr/shar/doc\".\n" +
           kKlirUsage},
      {"vult", {"/x"}, "Unrecognised option 'x' in \"/x\".\n" + kVultUsage},
      {"vult", {"/b", "nothing.*"}, "File not found \"nothing.*\"\n"},
      {"vult", {"/b", "/o"}, "/o needs a list of sort orders.\n" + kVultUsage},
      {"glimmera", {"/x"}, "Unrecognised option 'x' in \"/x\".\nGLIMMERA [/Help] [/Options[-|+]] Filespecs ...\n"},
      {"glimmera", {"nothing.*"}, "File not found \"nothing.*\"\n"},
      {"swaf", {"/PUT"}, "Incorrect number of arguments.\nSWAF [/Help] /GET|/PUT [/Over] <file> [<drive>]\n"},
      {"swaf", {"/x", "a"}, "Unrecognised option 'x' in \"/x\".\nSWAF [/Help] /GET|/PUT [/Over] <file> [<drive>]\n"},
      {"typon", {"-q", "x"}, "Unrecognised option 'q' in \"-q\".\nTYPON [/Help] [/atf] [/v(stv)] Files ...\n"},
      {"typon", {"missing.pro"}, "File not found \"missing.pro\"\n"},
      {"cmos", {"-t"}, "Unrecognised option 't' in \"-t\".\nCMOS [-Help] [-All] [-dsex]\n"},
      {"cmos", {"-d-s-e-x-"}, "Please specify what to display.\n\n"},
      {"kantrel", {"-x", "a"}, "Unrecognised option 'x' in \"-x\".\nKANTREL [/Help] InFile[.exe] [OutFile[.com]]\n"},
      {"kantrel", {"missing"}, "File not found \"missing.exe\".\n"},
      {"kantrel", {}, "Incorrect number of arguments\n\n"},
      {"loftrim", {"-x", "a"}, "Unrecognised option 'x' in \"-x\".\nLOFTRIM [/Help] InFile[.com] [OutFile[.exe]]\n"},
      {"loftrim", {"missing"}, "File not found \"missing.com\".\n"},
      {"togglary", {"-x"}, "Unrecognised option 'x' in \"-x\".\nTOGGLARY [/Help] [/Options[-|+]]\n"},
  };
  for (const FailureCase& c : cases) {
    std::string line = c.program;
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    TempDir dir;
    chmod(dir.write("ro.txt", "keep").c_str(), 0444);
    dir.write("full/inside.txt", "keep");
    RunOptions options;
    options.workingDirectory = dir.path();
    // CMOS reads a saved image rather than the chip; none is there.
    options.environment = {{"LC_ALL", "C"}, {"BRINDLE_CMOS_IMAGE", dir.file("missing.bin")}};
    const ProgramResult result = runProgram(c.program, c.args, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    // Not one line of the diagnostic is on standard output.
    size_t start = 0;
    for (size_t end; (end = c.err.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string errorLine = c.err.substr(start, end - start);
      if (!errorLine.empty()) {
        EXPECT_EQ(result.out.find(errorLine), std::string::npos) << errorLine;
      }
    }
  }
}

}  // namespace
