// LOFTRIM end to end: the real program on COM files built in temporary
// directories.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "exe_fixtures.h"
#include "testing/program_runner.h"

namespace {

using fixtures::exists;
using fixtures::pattern;

// Unlike KANTREL's, this banner shows version 1.20.
const std::string kBanner = "LOFTRIM V1.20 Convert COM files to EXE format.\n";
const std::string kUsage = "LOFTRIM [/Help] InFile[.com] [OutFile[.exe]]\n";
const std::string kWarning =
    "WARNING:  The destination file has been made READ-ONLY to prevent self-\n"
    "-modifying COM files from corrupting themselves.  Such COM files will not\n"
    "modify themselves correctly when in EXE format.\n";

ProgramResult loftrim(const TempDir& dir, const std::vector<std::string>& args) {
  return fixtures::runIn(dir, "loftrim", args);
}

// A successful run ends with a blank line and the read-only warning after the two-line summary.
std::string summary(const std::string& source, const std::string& destination, const std::string& note = "") {
  return kBanner + "Source File      : " + source + "\nDestination File : " + destination + note + "\n\n" +
         kWarning;
}

// EXE header words are little-endian: 0x0100 becomes the bytes 0x00, 0x01.
std::string word(uint16_t value) { return {char(value & 0xFF), char(value >> 8)}; }

// The EXE header for a COM program, spelt out field by field.
std::string expectedHeader(uint16_t lastPageBytes, uint16_t pageCount, uint16_t minAlloc) {
  // The fields run from the signature to the relocation offset 0x40 and the overlay number 0,
  // followed by 32 zero bytes and two zero words: 28 + 32 + 4 = 64 bytes, which the test asserts.
  return "MZ" + word(lastPageBytes) + word(pageCount) + word(0) + word(32) + word(minAlloc) + word(0xFFFF) +
         word(0xFFF0) + word(0xFFFE) + word(0) + word(0x0100) + word(0xFFF0) + word(0x0040) + word(0) +
         std::string(32, '\0') + word(0) + word(0);
}

struct OutputCase {
  std::string com;
  uint16_t lastPageBytes;
  uint16_t pageCount;
  uint16_t minAlloc;
};

// An empty program gives 0, 1 page and minAlloc 0x1000, and 1024 bytes give (1536 & 511) = 0, 3
// pages and 0x0FC0. A 10-byte program that begins with "MZ" is wrapped, not refused, because it is
// too short to be an EXE.
TEST(Loftrim, WritesHeaderPaddingAndProgramByteForByte) {
  const OutputCase cases[] = {
      {"", 0, 1, 0x1000},
      {"MZ" + pattern(8), 10, 2, 0x0FFF},
      {pattern(100), 100, 2, 0x0FF9},
      {pattern(1024), 0, 3, 0x0FC0},
      {pattern(65536), 0, 129, 0},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.com.size());
    TempDir dir;
    dir.write("p.com", c.com);
    ProgramResult result = loftrim(dir, {"p.com"});
    EXPECT_EQ(result.out, summary("p.com", "p.exe"));
    EXPECT_EQ(result.status, 0);
    std::string expected = expectedHeader(c.lastPageBytes, c.pageCount, c.minAlloc);
    ASSERT_EQ(expected.size(), 64u);
    std::string output = TempDir::read(dir.file("p.exe"));
    EXPECT_EQ(output.size(), 512 + c.com.size());
    // EXPECT_TRUE on == reports only the outcome, not two strings that can run to 66 KB.
    EXPECT_TRUE(output == expected + std::string(448, '\0') + c.com);

    struct stat info;
    ASSERT_EQ(stat(dir.file("p.exe").c_str(), &info), 0);
    // No write bit is left for owner, group or others.
    EXPECT_EQ(info.st_mode & 0222, 0u) << "the result is read-only";
  }
}

struct RefusalCase {
  const char* what;
  std::string com;
  std::string message;
};

// "MZ" plus 62 zero bytes is a full 64-byte header and is refused as an EXE. 65537 bytes is one
// byte over kMaxComLength.
TEST(Loftrim, RefusesExeFilesAndLongFilesLeavingTheDestinationAlone) {
  const RefusalCase cases[] = {
      {"EXE file", "MZ" + std::string(62, '\0'), "Source file p.com is an EXE file already.\n"},
      {"65537 bytes", pattern(65537), "Source file p.com is too long to be a COM file.\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("p.com", c.com);
    dir.write("p.exe", "keep");
    ProgramResult result = loftrim(dir, {"p.com"});
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(TempDir::read(dir.file("p.exe")), "keep");
  }
}

// 0x100000000 + 100 narrowed to 32 bits would be 100; checkSource compares the off_t before
// narrowing. The typed name "huge" gets .com added.
TEST(Loftrim, FileOf4GiBAndAFewBytesIsTooLong) {
  TempDir dir;
  std::string path = dir.write("huge.com", "");
  // Sparse: no disk space is used.
  ASSERT_EQ(truncate(path.c_str(), 0x100000000LL + 100), 0);
  ProgramResult result = loftrim(dir, {"huge"});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "Source file huge.com is too long to be a COM file.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(exists(dir.file("huge.exe")));
}

struct NamingCase {
  std::vector<std::string> args;
  std::string source;
  std::string destination;
  std::string note;
};

// Only an .exe extension, in any case, avoids the note; "out" with no extension gets .exe.
TEST(Loftrim, NamesTheDestinationAndNotesItsFormat) {
  const NamingCase cases[] = {
      {{"prog"}, "prog.com", "prog.exe", ""},
      {{"prog.com"}, "prog.com", "prog.exe", ""},
      {{"prog.com", "out.bin"}, "prog.com", "out.bin", " (EXE format file)"},
      {{"prog.com", "out"}, "prog.com", "out.exe", ""},
      {{"prog.com", "OUT.EXE"}, "prog.com", "OUT.EXE", ""},
      {{"sub/prog"}, "sub/prog.com", "sub/prog.exe", ""},
      // A directory receives the source's name, as with cp, joined to it
      // with the host's separator.
      {{"prog.com", "sub/"}, "prog.com", shownPath("sub/prog.exe"), ""},
      {{"prog.com", "sub"}, "prog.com", shownPath("sub/prog.exe"), ""},
  };
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    TempDir dir;
    mkdir(dir.file("sub").c_str(), 0755);
    dir.write(c.source, pattern(10));
    ProgramResult result = loftrim(dir, c.args);
    EXPECT_EQ(result.out, summary(c.source, c.destination, c.note));
    EXPECT_EQ(result.status, 0);
    std::string hostDestination = c.destination;
    for (char& ch : hostDestination) ch = ch == '\\' ? '/' : ch;
    EXPECT_EQ(TempDir::read(dir.file(hostDestination)).substr(512), pattern(10));
  }
}

// The file made read-only is the one written, also where the destination's
// name is a link to it; the summary never claims what did not happen.
TEST(Loftrim, MakesTheFileWrittenReadOnlyThroughALink) {
  // The link's target is relative, so it resolves from the link's own directory into
  // elsewhere/target.exe.
  TempDir dir;
  dir.write("p.com", pattern(10));
  mkdir(dir.file("elsewhere").c_str(), 0755);
  ASSERT_EQ(symlink("elsewhere/target.exe", dir.file("link.exe").c_str()), 0);
  ProgramResult result = loftrim(dir, {"p.com", "link.exe"});
  EXPECT_EQ(result.out, summary("p.com", "link.exe"));
  EXPECT_EQ(result.status, 0);
  struct stat info;
  ASSERT_EQ(stat(dir.file("elsewhere/target.exe").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
  EXPECT_EQ(TempDir::read(dir.file("elsewhere/target.exe")).substr(512), pattern(10));
}

// LOFTRIM has no s option, so "/s" is unrecognised here, while KANTREL takes it as the segment
// base.
TEST(Loftrim, EveryOptionErrorEndsWithStatusOne) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-x", "p.com"}, "Unrecognised option 'x' in \"-x\".\n"},
      {{"p.com", "/s"}, "Unrecognised option 's' in \"/s\".\n"},
      {{"-!"}, "Option '!' is not supported.\n"},
      {{"-?-"}, "Option '?' must be on its own.\n"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args[0]);
    TempDir dir;
    dir.write("p.com", pattern(10));
    ProgramResult result = loftrim(dir, args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, message + kUsage);
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(exists(dir.file("p.exe")));
  }
}

// The 512 header bytes sit in the stream buffer, so the first write to reach /dev/full is the one
// forced by the seek, and it is reported "while seeking".
TEST(Loftrim, DestinationOnAFullDeviceIsReportedAndRemoved) {
  if (programsUnderWine()) GTEST_SKIP() << "Windows has no full device like /dev/full";
  TempDir dir;
  dir.write("p.com", pattern(100));
  ASSERT_EQ(symlink("/dev/full", dir.file("p.exe").c_str()), 0);
  ProgramResult result = loftrim(dir, {"p.com"});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "No space left on device\n while seeking in \"p.exe\".\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(exists(dir.file("p.exe")));
  EXPECT_TRUE(exists("/dev/full"));
}

// A file-size limit lets the first part of the output through and then
// refuses the rest: the truncated EXE must not be reported as done.
TEST(Loftrim, TruncatedOutputIsReportedAndRemoved) {
  // With the limit at 64 blocks (32768 bytes), a 65536-byte program fails during the copy when a
  // full 16 KiB block is written past it. At 2 blocks (1024 bytes), the 1512-byte output sits in
  // the buffer until closing, so the final flush is what fails.
  if (programsUnderWine()) GTEST_SKIP() << "Windows has no file-size limit of a process (ulimit -f)";
  struct Case {
    size_t comLength;
    int blocks;  // of 512 bytes, as dash counts them
    std::string message;
  };
  const Case cases[] = {
      // The copy fails part way.
      {65536, 64, "No space left on device\n while copying \"p.com\" to \"p.exe\".\n"},
      // The program stays in the stream buffer until the final flush, which fails.
      {1000, 2, "No space left on device\n while writing \"p.exe\".\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comLength);
    TempDir dir;
    dir.write("p.com", pattern(c.comLength));
    RunOptions options;
    options.workingDirectory = dir.path();
    // The program's path is passed as $0, and exec replaces the shell with it, so the ulimit set
    // in the shell applies to loftrim itself.
    ProgramResult result = runProgram(
        "/bin/sh", {"-c", "ulimit -f " + std::to_string(c.blocks) + " && exec \"$0\" p.com", programPath("loftrim")},
        options);
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(exists(dir.file("p.exe")));
  }
}

// Naming the source as the destination is refused as a sharing violation, and the source keeps its
// 100 bytes.
TEST(Loftrim, NeverWritesOverItsOwnSource) {
  TempDir dir;
  dir.write("p.com", pattern(100));
  ProgramResult result = loftrim(dir, {"p.com", "p.com"});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "Sharing violation \"p.com\".\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(TempDir::read(dir.file("p.com")), pattern(100));
}

}  // namespace
