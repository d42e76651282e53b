// What KANTREL and LOFTRIM share: argument counts, help screens, the default
// source extension, open failures and the destination naming rule.
#include "conversion_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/program_runner.h"

namespace {

// The whole help screen, compared exactly, including the empty line at its end.
const std::string kKantrelHelp =
    "KANTREL V1.21 Convert EXE files to BIN or COM format.\n"
    "Copyright (c) 1993 The Brindle Tool Suite authors.\n"
    "\n"
    "KANTREL [/Help] InFile[.exe] [OutFile[.com]]\n"
    "\n"
    "KANTREL will convert EXE files produced by a LINK utility into executable COM\n"
    "files or binary image BIN files, depending from the value of the initial IP\n"
    "in the EXE file's header.  If it is 0x0 then a BIN format file is produced,\n"
    "and if it is 0:0x100 a COM format file is produced.\n"
    "\n"
    "InFile is the pathname of the file to be converted.  OutFile is the pathname\n"
    "of the destination file where the converted file will be written.  If no\n"
    "extensions are given for InFile or OutFile then EXE, BIN, or COM will be\n"
    "assumed as appropriate.  If OutFile is omitted, then InFile with the extension\n"
    "replaced by BIN or COM will be used.\n"
    "\n"
    "With /S followed by a hexadecimal segment (/S1000 or /S 1000), a BIN image\n"
    "that has segment relocations is converted for loading at that segment: the\n"
    "segment is added to every word that the EXE's relocation table names.\n"
    "\n";

const std::string kLoftrimHelp =
    "LOFTRIM V1.20 Convert COM files to EXE format.\n"
    "Copyright (c) 1993 The Brindle Tool Suite authors.\n"
    "\n"
    "LOFTRIM [/Help] InFile[.com] [OutFile[.exe]]\n"
    "\n"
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

// The same arguments run through both programs: the output each must give, and the exit status
// both must return.
struct FrameCase {
  std::vector<std::string> args;
  std::string kantrelOut;
  std::string loftrimOut;
  int status;
};

TEST(ConversionFrame, ArgumentCountsHelpAndOpenFailures) {
  // The banner is the help's first line with its line end.
  const std::string kantrelBanner = kKantrelHelp.substr(0, kKantrelHelp.find('\n') + 1);
  const std::string loftrimBanner = kLoftrimHelp.substr(0, kLoftrimHelp.find('\n') + 1);
  // The help option overrides the count: four arguments with "/HELP" still give the help and
  // status 0. "missing." keeps its trailing dot, and "nodir/x" gets its extension after the
  // directory part.
  const FrameCase cases[] = {
      {{}, "Incorrect number of arguments\n\n" + kKantrelHelp, "Incorrect number of arguments\n\n" + kLoftrimHelp, 1},
      {{"a", "b", "c"}, kKantrelHelp, kLoftrimHelp, 1},
      {{"-?"}, kKantrelHelp, kLoftrimHelp, 0},
      {{"a", "/HELP", "b", "c"}, kKantrelHelp, kLoftrimHelp, 0},
      {{"missing"}, kantrelBanner + "File not found \"missing.exe\".\n",
       loftrimBanner + "File not found \"missing.com\".\n", 1},
      {{"missing.", "out"}, kantrelBanner + "File not found \"missing.\".\n",
       loftrimBanner + "File not found \"missing.\".\n", 1},
      {{"nodir/x"}, kantrelBanner + "Path not found \"nodir/x.exe\".\n",
       loftrimBanner + "Path not found \"nodir/x.com\".\n", 1},
  };
  for (const FrameCase& c : cases) {
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    SCOPED_TRACE(args);
    // A fresh directory for each case, so no file from an earlier run can be found.
    TempDir dir;
    RunOptions options;
    options.workingDirectory = dir.path();
    // The banner and the help are results; a failure line goes to standard
    // error.
    // (A usage error's line comes before the help screen, a failure line
    // after the banner.)
    const auto split = [](const ProgramResult& result) {
      // rfind with position 0 tests for a prefix: a count error on standard error goes before the
      // help; any other failure line goes after the banner.
      return result.err.rfind("Incorrect", 0) == 0 ? result.err + result.out : result.out + result.err;
    };
    ProgramResult kantrel = runProgram("kantrel", c.args, options);
    EXPECT_EQ(split(kantrel), c.kantrelOut);
    // No version banner may appear on standard error.
    EXPECT_EQ(kantrel.err.find("V1."), std::string::npos) << kantrel.err;
    EXPECT_EQ(kantrel.status, c.status);
    ProgramResult loftrim = runProgram("loftrim", c.args, options);
    EXPECT_EQ(split(loftrim), c.loftrimOut);
    EXPECT_EQ(loftrim.err.find("V1."), std::string::npos) << loftrim.err;
    EXPECT_EQ(loftrim.status, c.status);
  }
}

TEST(ConversionFrame, HeaderThatCannotBeReadIsReported) {
  TempDir dir;
  // Writing a file inside it makes "d.exe" a directory, so the source opens, or fails to open, as
  // a directory.
  dir.write("d.exe/x", "");
  dir.write("d.com/x", "");
  RunOptions options;
  options.workingDirectory = dir.path();
  // Linux opens a directory and refuses only its reading; Windows refuses
  // to open it at all.
  const auto refusal = [](const std::string& name) {
    // The expected message depends on whether opening a directory is refused or only reading it
    // is.
    return programsUnderWine() ? "Access denied \"" + name + "\".\n"
                               : "Access denied whilst reading EXE header information from \"" + name + "\"\n";
  };
  ProgramResult kantrel = runProgram("kantrel", {"d.exe"}, options);
  EXPECT_EQ(kantrel.err, refusal("d.exe"));
  EXPECT_EQ(kantrel.status, 1);
  ProgramResult loftrim = runProgram("loftrim", {"d.com"}, options);
  EXPECT_EQ(loftrim.err, refusal("d.com"));
  EXPECT_EQ(loftrim.status, 1);
}

TEST(ConversionFrame, BinariesCarryTheirIdentification) {
  // Searches the binary's bytes for the identification string embedded in it.
  EXPECT_NE(TempDir::read(programPath("kantrel")).find("@(#) KANTREL\t1.21 (Brindle Tool Suite) Jun 21 1993"),
            std::string::npos);
  EXPECT_NE(TempDir::read(programPath("loftrim")).find("@(#) LOFTRIM\t1.20 (Brindle Tool Suite) Jun 21 1993"),
            std::string::npos);
}

struct NameCase {
  std::string name;
  bool cut;
  std::string renamed;
  std::string note;
};

TEST(ConversionFrame, DestinationNamingRule) {
  // "prog." not cut keeps "." as its extension, which differs from ".com" and so brings the note.
  // The empty name gets ".com" and compares equal, so no note.
  const NameCase cases[] = {
      {"prog", false, "prog.com", ""},
      {"prog", true, "prog.com", ""},
      {"prog.exe", true, "prog.com", ""},
      {"prog.exe", false, "prog.exe", "note"},
      {"prog.COM", false, "prog.COM", ""},
      {"prog.", false, "prog.", "note"},
      {"prog.", true, "prog.com", ""},
      {"a.b.com", false, "a.b.com", "note"},
      {"", false, ".com", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    EXPECT_EQ(chooseDestinationName(name, c.cut, ".com", ".com", "note"), c.note);
    EXPECT_EQ(name, c.renamed);
  }
  // The default extension comes first, then the kind's own is compared.
  std::string name = "prog";
  // ".com" is added as the default and is then compared with ".bin", so the name keeps ".com" and
  // the note is returned.
  EXPECT_EQ(chooseDestinationName(name, false, ".com", ".bin", "bin note"), "bin note");
  EXPECT_EQ(name, "prog.com");
}

TEST(ConversionFrame, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(equalsFolded(".COM", ".com"));
  EXPECT_TRUE(equalsFolded(".Exe", ".eXE"));
  EXPECT_FALSE(equalsFolded(".co", ".com"));
  // Bytes outside 'A'-'Z' are compared as they stand.
  EXPECT_FALSE(equalsFolded("\xC0", "\xE0"));
}

}  // namespace
