// KANTREL end to end: the real program on EXE files built in temporary
// directories.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "exe_fixtures.h"
#include "kantrel_conversion.h"
#include "testing/program_runner.h"

namespace {

using fixtures::exeFile;
using fixtures::exists;
using fixtures::pattern;
using fixtures::withIp;

// Every run that gets past the options prints the banner on stdout, even one that then refuses.
// Option errors print nothing on stdout.
const std::string kBanner = "KANTREL V1.21 Convert EXE files to BIN or COM format.\n";
const std::string kUsage = "KANTREL [/Help] InFile[.exe] [OutFile[.com]]\n";

// Every test runs the built program through this helper. The relative names in `args` and in the
// expected messages are the ones written into `dir`.
ProgramResult kantrel(const TempDir& dir, const std::vector<std::string>& args) {
  return fixtures::runIn(dir, "kantrel", args);
}

// One refusal case. `file` is the whole source, written as a.exe, and `message` is the exact
// stderr text once %s is replaced.
struct CheckCase {
  const char* what;
  std::string file;
  std::string message;  // %s stands for the source path
};

// Only the first "%s" is replaced, and each message in checkCases holds exactly one. A message
// without one would make find return npos and replace throw.
std::string withPath(std::string message, const std::string& path) {
  return message.replace(message.find("%s"), 2, path);
}

// The cases follow the order of the checks. Several carry two faults, and the expected message
// shows which check runs first: an IP of 0xABCD together with a stack segment must report the IP.
std::vector<CheckCase> checkCases() {
  // The lambda starts from a convertible BIN header (IP 0) and changes only the fields each case
  // names.
  auto header = [](auto change) {
    ExeHeader h = withIp(0);
    change(h);
    return h;
  };
  // The first 64 bytes of a header-only file still begin with MZ. Cut to 63 bytes, the file must
  // be called too short rather than not an EXE, so the length is checked before the signature.
  std::string bytes64 = exeFile("", withIp(0)).substr(0, 64);
  std::string reversed = exeFile("image", withIp(0));
  // Only "MZ" in that order is accepted; the reversed "ZM" must be refused as not an EXE.
  reversed[0] = 'Z';
  reversed[1] = 'M';
  // A header of 0x1000 paragraphs in a file image of 1024 bytes.
  std::string headerLongerThanImage = exeFile(std::string(960, 'x'), withIp(0));
  // Offset 0x08 holds the header size in paragraphs. 0x1000 paragraphs is 65536 bytes of header
  // against a file image of 1024 bytes (64 + 960), and this must be reported with the 64K message.
  fixtures::putWord(headerLongerThanImage, 0x08, 0x1000);
  return {
      {"63 bytes beginning MZ", bytes64.substr(0, 63), "Source file %s is too short to be an EXE file.\n"},
      {"empty file", "", "Source file %s is too short to be an EXE file.\n"},
      {"no signature", std::string(100, 'x'), "Cannot convert.  Source file %s is not an EXE file.\n"},
      {"reversed signature", reversed, "Cannot convert.  Source file %s is not an EXE file.\n"},
      {"initial IP 0x10", exeFile("image", withIp(0x10)),
       "Cannot convert.  Source file %s has an initial IP of 0x0010.\n"},
      {"initial IP 0xABCD and a stack segment", exeFile("image", header([](ExeHeader& h) {
                                                          // The IP is wrong as well as the stack segment being
                                                          // set, and the IP message is the one expected.
                                                          h.initialIP = 0xABCD;
                                                          h.initialSS = 1;
                                                        })),
       "Cannot convert.  Source file %s has an initial IP of 0xABCD.\n"},
      {"stack and code segment", exeFile("image", header([](ExeHeader& h) { h.initialSS = h.initialCS = 1; })),
       "Cannot convert.  Source file %s has a stack segment declared.\n"},
      {"code segment and overlay", exeFile("image", header([](ExeHeader& h) { h.initialCS = h.overlayNumber = 1; })),
       "Cannot convert.  Source file %s has a code segment declared.\n"},
      {"overlay and new header", exeFile("image", header([](ExeHeader& h) {
                                           // An overlay number and a new-header offset are both
                                           // set, and the overlay message is expected, so the
                                           // overlay check comes before the new-format check.
                                           h.overlayNumber = 2;
                                           h.newHeaderOffset = 0x80;
                                         })),
       "Cannot convert.  Source file %s is an overlay file.\n"},
      {"new header and over 64K", exeFile(std::string(65537, 'x'), header([](ExeHeader& h) {
                                            // The image is 65537 bytes as well, but the Windows or
                                            // OS/2 message is expected, so the new-header check
                                            // runs before the 64K check.
                                            h.newHeaderOffset = 0x10000;
                                          })),
       "Cannot convert.  Source file %s is a Windows or OS/2 file.\n"},
      {"65537 bytes and a stack", exeFile(std::string(65537, 'x'), header([](ExeHeader& h) { h.initialSP = 2; })),
       "Cannot convert %s, load image exceeds 64K.\n"},
      {"header longer than the file image", headerLongerThanImage, "Cannot convert %s, load image exceeds 64K.\n"},
      {"stack pointer", exeFile("image", header([](ExeHeader& h) { h.initialSP = 0xFFFE; })),
       "Cannot convert.  Source file %s has a stack.\n"},
      {"COM with relocations", exeFile(pattern(300), withIp(0x100), {{0, 0}}),
       "Cannot convert.  Source file %s has segment relocations.\n"},
      {"BIN with relocations, no base", exeFile(pattern(300), withIp(0), {{0, 0}}),
       "Cannot convert.  Source file %s needs a base segment for relocation.\n"},
  };
}

// Each refusal exits with status 1 after the banner and leaves the existing a.com and a.bin as
// they were. A fresh TempDir for each case keeps one case's files out of the next.
TEST(Kantrel, RefusesInTheOrderOfItsChecksAndLeavesTheDestinationAlone) {
  for (const CheckCase& c : checkCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("a.exe", c.file);
    dir.write("a.com", "keep");
    dir.write("a.bin", "keep");
    ProgramResult result = kantrel(dir, {"a.exe"});
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.err, withPath(c.message, "a.exe"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(TempDir::read(dir.file("a.com")), "keep");
    EXPECT_EQ(TempDir::read(dir.file("a.bin")), "keep");
  }
}

// With no OutFile given, the extension follows the IP. The COM output drops the first 256 bytes of
// the load image (the 0x100 of its initial IP), while the BIN output keeps the image whole.
TEST(Kantrel, ConvertsComAndBinImages) {
  TempDir dir;
  std::string image = pattern(1000);
  dir.write("com.exe", exeFile(image, withIp(0x100)));
  dir.write("bin.exe", exeFile(image, withIp(0)));

  ProgramResult com = kantrel(dir, {"com.exe"});
  EXPECT_EQ(com.status, 0);
  EXPECT_EQ(com.out, kBanner + "Source File      : com.exe\nDestination File : com.com\n");
  EXPECT_EQ(TempDir::read(dir.file("com.com")), image.substr(256));

  ProgramResult bin = kantrel(dir, {"bin.exe"});
  EXPECT_EQ(bin.status, 0);
  EXPECT_EQ(bin.out, kBanner + "Source File      : bin.exe\nDestination File : bin.bin\n");
  EXPECT_EQ(TempDir::read(dir.file("bin.bin")), image);
}

// 65536 bytes is the largest image accepted; the 65537-byte cases in checkCases are refused, so
// the two tests pin the limit from both sides.
TEST(Kantrel, LoadImageOfExactly64KIsConverted) {
  TempDir dir;
  std::string image = pattern(65536);
  dir.write("big.exe", exeFile(image, withIp(0)));
  dir.write("bigcom.exe", exeFile(image, withIp(0x100)));
  EXPECT_EQ(kantrel(dir, {"big.exe"}).status, 0);
  EXPECT_EQ(TempDir::read(dir.file("big.bin")), image);
  EXPECT_EQ(kantrel(dir, {"bigcom.exe"}).status, 0);
  EXPECT_EQ(TempDir::read(dir.file("bigcom.com")), image.substr(256));
}

// `source` and `destination` are spelt as the summary prints them, backslashes included. The loop
// turns them into host paths to write and read the files.
struct NamingCase {
  std::vector<std::string> args;
  uint16_t ip;
  std::string source;
  std::string destination;
  std::string note;
};

// The cases show the rules. With a source typed without an extension and no OutFile, the
// destination gets .com even for IP 0, with " (BIN format file)" appended. An OutFile without an
// extension gets .com as well. The note appears whenever the destination's extension, compared
// without regard to case, does not match the format the IP selects.
TEST(Kantrel, NamesTheDestinationAndNotesItsFormat) {
  const NamingCase cases[] = {
      {{"prog.exe"}, 0, "prog.exe", "prog.bin", ""},
      {{"prog.exe"}, 0x100, "prog.exe", "prog.com", ""},
      {{"prog"}, 0x100, "prog.exe", "prog.com", ""},
      {{"prog"}, 0, "prog.exe", "prog.com", " (BIN format file)"},
      {{"prog.exe", "out"}, 0, "prog.exe", "out.com", " (BIN format file)"},
      {{"prog.exe", "out"}, 0x100, "prog.exe", "out.com", ""},
      {{"prog.exe", "out.bin"}, 0x100, "prog.exe", "out.bin", " (COM format file)"},
      {{"prog.exe", "OUT.BIN"}, 0, "prog.exe", "OUT.BIN", ""},
      {{"prog.exe", "out.COM"}, 0x100, "prog.exe", "out.COM", ""},
      {{"prog.exe", "out.x.bin"}, 0, "prog.exe", "out.x.bin", " (BIN format file)"},
      {{"sub/prog.exe"}, 0, "sub/prog.exe", "sub/prog.bin", ""},
      {{"sub.d\\prog"}, 0x100, "sub.d\\prog.exe", "sub.d\\prog.com", ""},
      // A directory receives the source's name, as with cp, joined to it
      // with the host's separator.
      {{"prog.exe", "sub/"}, 0, "prog.exe", shownPath("sub/prog.bin"), ""},
      {{"prog.exe", "sub"}, 0x100, "prog.exe", shownPath("sub/prog.com"), ""},
      {{"sub/prog.exe", "sub.d\\"}, 0x100, "sub/prog.exe", "sub.d\\prog.com", ""},
  };
  for (const NamingCase& c : cases) {
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    SCOPED_TRACE(args + "IP " + std::to_string(c.ip));
    TempDir dir;
    // Both directories exist in every case, so "sub" and "sub.d" given as OutFile are taken as
    // directories. "sub.d\\prog" shows that a dot in a directory name is not taken for the file's
    // extension, since .exe is still added.
    mkdir(dir.file("sub").c_str(), 0755);
    mkdir(dir.file("sub.d").c_str(), 0755);
    std::string hostSource = c.source;
    // Only the file written on the host uses slashes. The program is handed the backslash form and
    // must still find the file.
    for (char& ch : hostSource) ch = ch == '\\' ? '/' : ch;
    dir.write(hostSource, exeFile(pattern(300), withIp(c.ip)));
    ProgramResult result = kantrel(dir, c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kBanner + "Source File      : " + c.source + "\nDestination File : " + c.destination +
                              c.note + "\n");
    std::string hostDestination = c.destination;
    for (char& ch : hostDestination) ch = ch == '\\' ? '/' : ch;
    // The output is the 300-byte image less its first `ip` bytes: all 300 bytes for BIN, 44 bytes
    // for COM (300 - 256).
    EXPECT_EQ(TempDir::read(dir.file(hostDestination)), pattern(300).substr(c.ip));
  }
}

// A trailing dot counts as an extension given, so no .exe is added and "prog." is not found even
// though prog.exe exists.
TEST(Kantrel, SourceWithADotIsOpenedAsTyped) {
  TempDir dir;
  dir.write("prog.exe", exeFile(pattern(10), withIp(0)));
  ProgramResult result = kantrel(dir, {"prog."});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "File not found \"prog.\".\n");
  EXPECT_EQ(result.status, 1);
}

// Item {2, 1} is segment 1, which is 16 bytes in, plus 2, so it names offset 18. With base 0x1000,
// 0x1234 becomes 0x2234 and 0x0001 becomes 0x1001. At offset 30, 0xF800 + 0x1000 = 0x10800 keeps
// only 0x0800.
TEST(Kantrel, AppliesRelocationsWithASegmentBase) {
  std::string image = pattern(64);
  fixtures::putWord(image, 2, 0x1234);
  fixtures::putWord(image, 18, 0x0001);
  fixtures::putWord(image, 30, 0xF800);  // wraps modulo 0x10000
  std::string relocated = image;
  fixtures::putWord(relocated, 2, 0x2234);
  fixtures::putWord(relocated, 18, 0x1001);
  fixtures::putWord(relocated, 30, 0x0800);
  std::string file = exeFile(image, withIp(0), {{2, 0}, {2, 1}, {30, 0}});

  // Every form has the same effect. The option may be written with - or /, in either case, with
  // the value attached or as the next argument, and before or after the file name. "-s11000" gives
  // 0x11000, which adds the same as 0x1000 modulo 0x10000.
  const std::vector<std::string> forms[] = {
      {"-s1000", "r.exe"}, {"r.exe", "-s", "1000"}, {"/S1000", "r.exe"}, {"-S", "0x1000", "r.exe"}, {"-s11000", "r.exe"},
  };
  for (const std::vector<std::string>& args : forms) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    TempDir dir;
    dir.write("r.exe", file);
    ProgramResult result = kantrel(dir, args);
    EXPECT_EQ(result.out, kBanner + "Source File      : r.exe\nDestination File : r.bin\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(TempDir::read(dir.file("r.bin")), relocated);
  }
}

// "FFFFFFFF" parses to kNoSegmentBase, so it counts as no base and a BIN image with a relocation
// is refused.
TEST(Kantrel, SegmentBaseOfAllOnesCountsAsNotGiven) {
  TempDir dir;
  dir.write("r.exe", exeFile(pattern(64), withIp(0), {{2, 0}}));
  ProgramResult result = kantrel(dir, {"-sFFFFFFFF", "r.exe"});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "Cannot convert.  Source file r.exe needs a base segment for relocation.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(exists(dir.file("r.bin")));
}

TEST(Kantrel, RefusesRelocationsOutsideTheImage) {
  // Offset 63 in a 64-byte image names a word whose second byte lies past the end. {0, 4} is 4 *
  // 16 = byte 64, just outside. In the third table the first item fits but the second does not,
  // and nothing is written. 0xFFFF:0xFFFF is 0x10FFEF, which must not wrap back into range.
  const std::vector<fixtures::Relocation> tables[] = {{{63, 0}}, {{0, 4}}, {{2, 0}, {0xFFFF, 0xFFFF}}};
  for (const auto& table : tables) {
    TempDir dir;
    dir.write("r.exe", exeFile(pattern(64), withIp(0), table));
    ProgramResult result = kantrel(dir, {"-s1000", "r.exe"});
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.err, "Cannot convert.  Source file r.exe has a relocation item outside its load image.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(exists(dir.file("r.bin")));
  }
}

TEST(Kantrel, RelocationTableBeyondTheFileIsReported) {
  TempDir dir;
  std::string file = exeFile(pattern(64), withIp(0), {{2, 0}});
  // Offset 0x18 of the header holds the position of the relocation table. 0x4000 lies past the end
  // of the file, so reading the table meets end of file before any destination is made.
  fixtures::putWord(file, 0x18, 0x4000);
  dir.write("r.exe", file);
  ProgramResult result = kantrel(dir, {"-s1000", "r.exe"});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "Cannot read the relocation table of r.exe, Unexpected end of file.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(exists(dir.file("r.bin")));
}

struct OptionCase {
  std::vector<std::string> args;
  std::string out;
  int status;
};

// Each option error goes to stderr followed by the usage line, with nothing on stdout (not even
// the banner), status 1 and no destination. "-?x" shows that the help option must stand alone in
// its argument.
TEST(Kantrel, OptionErrorsAndTheirStatuses) {
  const OptionCase cases[] = {
      {{"-s"}, "-s needs a hexadecimal segment base.\n" + kUsage, 1},
      {{"a.exe", "/S"}, "/S needs a hexadecimal segment base.\n" + kUsage, 1},
      {{"-s10g0", "a.exe"}, "Trailing garbage in hexadecimal number 10g0.\n" + kUsage, 1},
      {{"-s", "12 ", "a.exe"}, "Trailing garbage in hexadecimal number 12 .\n" + kUsage, 1},
      {{"-x", "a.exe"}, "Unrecognised option 'x' in \"-x\".\n" + kUsage, 1},
      {{"a.exe", "-!"}, "Option '!' is not supported.\n" + kUsage, 1},
      {{"-?x"}, "Option '?' must be on its own.\n" + kUsage, 1},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    dir.write("a.exe", exeFile(pattern(10), withIp(0)));
    ProgramResult result = kantrel(dir, c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_FALSE(exists(dir.file("a.bin")));
  }
}

// The value is read as a 32-bit strtoul with base 16 reads it.
TEST(Kantrel, SegmentBaseReadsAsA32BitHexadecimalNumber) {
  // `whole` is what parseSegmentBase returns and `base` is what it stores. Out-of-range values
  // saturate at 0xFFFFFFFF with or without a sign, while an in-range negative value is negated
  // modulo 2^32, so "-10" gives 0xFFFFFFF0. An empty text is whole and gives 0.
  const struct {
    const char* text;
    bool whole;
    uint32_t base;
  } cases[] = {
      {"1000", true, 0x1000},
      {"  0x1a2B", true, 0x1A2B},
      {"+0X10", true, 0x10},
      {"-1", true, 0xFFFFFFFF},
      {"-10", true, 0xFFFFFFF0},
      {"-FFFFFFFF", true, 1},
      {"FFFFFFFF", true, 0xFFFFFFFF},
      {"100000000", true, 0xFFFFFFFF},
      {"-100000000", true, 0xFFFFFFFF},
      {"123456789ABCDEF0123", true, 0xFFFFFFFF},
      {"", true, 0},
      {"10g0", false, 0x10},
      {"12 ", false, 0x12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from 0xDEAD shows that a value is stored in every case, including "" and the texts
    // with something left over.
    uint32_t base = 0xDEAD;
    EXPECT_EQ(kantrel::parseSegmentBase(c.text, base), c.whole);
    EXPECT_EQ(base, c.base);
  }
}

// The source can run short in two ways: the header promises more image than the file holds, or a
// COM image is shorter than the 0x100 bytes to be skipped. In both cases the partial destination
// must not be left behind.
TEST(Kantrel, SourceEndingEarlyLeavesNoDestination) {
  // The header promises 1000 bytes of image; the file holds 100.
  std::string promised = exeFile(pattern(1000), withIp(0));
  // 64 header bytes plus the first 100 of the 1000 promised.
  promised.resize(64 + 100);
  // A load image of 0x80 bytes is shorter than the initial IP of 0x100.
  std::string shortImage = exeFile(pattern(0x80), withIp(0x100));
  const std::pair<std::string, std::string> cases[] = {{promised, "a.bin"}, {shortImage, "a.com"}};
  for (const auto& [file, destination] : cases) {
    SCOPED_TRACE(destination);
    TempDir dir;
    dir.write("a.exe", file);
    ProgramResult result = kantrel(dir, {"a.exe"});
    EXPECT_EQ(result.out, kBanner);
    EXPECT_EQ(result.err, "Unexpected end of file while copying \"a.exe\" to \"" + destination + "\".\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(exists(dir.file(destination)));
  }
}

// Writes to /dev/full fail with "No space left on device". Afterwards the name out.bin must be
// gone while /dev/full itself still exists.
TEST(Kantrel, DestinationOnAFullDeviceIsReportedAndRemoved) {
  if (programsUnderWine()) GTEST_SKIP() << "Windows has no full device like /dev/full";
  TempDir dir;
  dir.write("a.exe", exeFile(pattern(1000), withIp(0)));
  ASSERT_EQ(symlink("/dev/full", dir.file("out.bin").c_str()), 0);
  ProgramResult result = kantrel(dir, {"a.exe", "out.bin"});
  EXPECT_EQ(result.out, kBanner);
  // kFlushFailure puts the error text, which here ends in a newline, in front of the quoted
  // destination name.
  EXPECT_EQ(result.err, "No space left on device\n \"out.bin\".\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(exists(dir.file("out.bin")));
  EXPECT_TRUE(exists("/dev/full"));
}

// Naming the source as the destination is refused before anything is written, and the source keeps
// every byte.
TEST(Kantrel, NeverWritesOverItsOwnSource) {
  TempDir dir;
  std::string file = exeFile(pattern(300), withIp(0));
  dir.write("a.exe", file);
  ProgramResult result = kantrel(dir, {"a.exe", "a.exe"});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "Sharing violation \"a.exe\".\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(TempDir::read(dir.file("a.exe")), file);
}

// LOFTRIM's output has IP 0x100, so it passes the IP check, but it declares stack segment 0xFFF0.
// KANTREL refuses it at the stack-segment check, which comes before the code-segment check.
TEST(Kantrel, RefusesWhatLoftrimWrote) {
  TempDir dir;
  dir.write("p.com", pattern(100));
  RunOptions options;
  options.workingDirectory = dir.path();
  ASSERT_EQ(runProgram("loftrim", {"p.com"}, options).status, 0);
  ProgramResult result = kantrel(dir, {"p.exe"});
  EXPECT_EQ(result.out, kBanner);
  EXPECT_EQ(result.err, "Cannot convert.  Source file p.exe has a stack segment declared.\n");
  EXPECT_EQ(result.status, 1);
}

}  // namespace
