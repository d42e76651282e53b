// The files that KANTREL and LOFTRIM write load and run in real DOS: small
// programs run in the DOSBox emulator (headless) before and after conversion
// must leave the same output. Skipped where DOSBox is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "exe_fixtures.h"
#include "testing/program_runner.h"

namespace {

const char kDosbox[] = "/usr/bin/dosbox";

// Just enough of an assembler for hand-written 8086 code: bytes, labels, and
// 16-bit references to labels at a given origin.
class Assembler {
 public:
  explicit Assembler(uint16_t origin) : origin_(origin) {}
  void bytes(std::initializer_list<uint8_t> code) { code_.insert(code_.end(), code); }
  void text(const std::string& text) { code_.insert(code_.end(), text.begin(), text.end()); }
  void address(const std::string& label) {
    fixups_.push_back({code_.size(), label});
    code_.insert(code_.end(), {0, 0});
  }
  void label(const std::string& name) { labels_[name] = uint16_t(origin_ + code_.size()); }
  uint16_t at(const std::string& name) const { return labels_.at(name); }
  std::string assemble() const {
    std::string out(code_.begin(), code_.end());
    for (const auto& [offset, label] : fixups_) fixtures::putWord(out, offset, labels_.at(label));
    return out;
  }

 private:
  uint16_t origin_;
  std::vector<uint8_t> code_;
  std::vector<std::pair<size_t, std::string>> fixups_;
  std::map<std::string, uint16_t> labels_;
};

// Creates OUT.TXT and writes `length` bytes at `data` (DS-relative) into it.
void writeOutputFile(Assembler& a, const std::string& data, uint16_t length, bool withPrefixBytes) {
  a.bytes({0xB4, 0x3C, 0x31, 0xC9, 0xBA});  // mov ah,3Ch; xor cx,cx; mov dx,fname
  a.address("fname");
  a.bytes({0xCD, 0x21, 0x89, 0xC3});  // int 21h; mov bx,ax
  if (withPrefixBytes) {
    // The first two bytes at DS:0: the program segment prefix's INT 20h.
    a.bytes({0xB4, 0x40, 0xB9, 0x02, 0x00, 0x31, 0xD2, 0xCD, 0x21});
  }
  a.bytes({0xB4, 0x40, 0xB9, uint8_t(length), uint8_t(length >> 8), 0xBA});  // mov ah,40h; mov cx,n; mov dx,data
  a.address(data);
  a.bytes({0xCD, 0x21, 0xB4, 0x3E, 0xCD, 0x21});  // int 21h; close
  a.bytes({0xB8, 0x00, 0x4C, 0xCD, 0x21});        // exit 0
  a.label("fname");
  a.text(std::string("OUT.TXT") + '\0');
}

// A COM program as it is usually written: it records SP at entry, SS and DS
// relative to CS, the prefix's first bytes and a text.
std::string comProgram() {
  Assembler a(0x100);
  a.bytes({0x89, 0x26});  // mov [sp0],sp
  a.address("sp0");
  a.bytes({0x8C, 0xD0, 0x8C, 0xCB, 0x29, 0xD8, 0xA3});  // ax = ss - cs
  a.address("ss0");
  a.bytes({0x8C, 0xD8, 0x29, 0xD8, 0xA3});  // ax = ds - cs
  a.address("ds0");
  writeOutputFile(a, "sp0", 6 + 10, true);
  a.label("sp0");
  a.text(std::string(2, '\0'));
  a.label("ss0");
  a.text(std::string(2, '\0'));
  a.label("ds0");
  a.text(std::string(2, '\0'));
  a.text("COM loaded");
  return a.assemble();
}

// An EXE program whose load image KANTREL can turn into a COM program: 256
// bytes that stand where a COM program's prefix is, then code at 0x100 that
// addresses its data through CS.
std::string exeProgram() {
  Assembler a(0x100);
  a.bytes({0x0E, 0x1F});  // push cs; pop ds
  writeOutputFile(a, "message", 10, false);
  a.label("message");
  a.text("EXE loaded");
  ExeHeader header = fixtures::withIp(0x100);
  header.minAlloc = 0x1000;  // room for the stack at the top of the segment
  header.maxAlloc = 0xFFFF;
  return fixtures::exeFile(std::string(256, '\0') + a.assemble(), header);
}

// The segment at which the loader below places a BIN image: inside the
// memory that DOS gives a COM program.
constexpr uint16_t kBinSegment = 0x8000;

// A BIN image (an EXE with IP 0) that finds its data through a segment
// relocation: `mov ax,seg data` holds 0 in the EXE, and only the relocated
// image names the segment where it was loaded.
std::string relocatableExe() {
  Assembler a(0);
  a.bytes({0xB8, 0x00, 0x00, 0x8E, 0xD8});  // mov ax,seg data; mov ds,ax
  writeOutputFile(a, "message", 13, false);
  a.label("message");
  a.text("BIN relocated");
  return fixtures::exeFile(a.assemble(), fixtures::withIp(0), {{1, 0}});
}

// A COM program that reads R.BIN to kBinSegment:0 and jumps there.
std::string binLoader() {
  Assembler a(0x100);
  a.bytes({0xB8, 0x00, 0x3D, 0xBA});  // mov ax,3D00h; mov dx,name
  a.address("name");
  a.bytes({0xCD, 0x21, 0x89, 0xC3});                                           // int 21h; mov bx,ax
  a.bytes({0xB8, uint8_t(kBinSegment), uint8_t(kBinSegment >> 8), 0x8E, 0xD8});  // mov ds,kBinSegment
  a.bytes({0xB4, 0x3F, 0xB9, 0x00, 0x10, 0x31, 0xD2, 0xCD, 0x21});              // read 4096 bytes to ds:0
  a.bytes({0xEA, 0x00, 0x00, uint8_t(kBinSegment), uint8_t(kBinSegment >> 8)});  // jmp kBinSegment:0
  a.label("name");
  a.text(std::string("R.BIN") + '\0');
  return a.assemble();
}

// Runs each program in one DOSBox session and returns the OUT.TXT each left.
// The commands go through a batch file: DOSBox takes only a few commands
// from its own command line.
std::map<std::string, std::string> runInDos(const TempDir& dir, const std::vector<std::string>& programs) {
  std::string batch;
  for (size_t i = 0; i < programs.size(); ++i) {
    batch += "del OUT.TXT\r\n" + programs[i] + "\r\ncopy OUT.TXT " + std::to_string(i) + ".OUT\r\n";
  }
  dir.write("RUN.BAT", batch + "exit\r\n");
  std::vector<std::string> args = {"30", kDosbox, "-c", "mount c " + dir.path(), "-c", "c:", "-c", "RUN.BAT"};
  RunOptions options;
  options.workingDirectory = dir.path();
  options.environment = {{"HOME", dir.file("home")},
                         {"SDL_VIDEODRIVER", "dummy"},
                         {"SDL_AUDIODRIVER", "dummy"}};
  ProgramResult result = runProgram("/usr/bin/timeout", args, options);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  std::map<std::string, std::string> outputs;
  for (size_t i = 0; i < programs.size(); ++i) {
    outputs[programs[i]] = TempDir::read(dir.file(std::to_string(i) + ".OUT"));
  }
  return outputs;
}

class DosEmulator : public testing::Test {
 protected:
  void SetUp() override {
    if (access(kDosbox, X_OK) != 0) GTEST_SKIP() << "DOSBox is not installed";
  }
};

TEST_F(DosEmulator, ConvertedProgramsRunAsTheirOriginals) {
  TempDir dir;
  dir.write("home/.keep", "");
  dir.write("A.COM", comProgram());
  dir.write("B.EXE", exeProgram());
  ASSERT_EQ(fixtures::runIn(dir, "loftrim", {"A.COM"}).status, 0);
  ASSERT_EQ(fixtures::runIn(dir, "kantrel", {"B.EXE"}).status, 0);

  std::map<std::string, std::string> out = runInDos(dir, {"A.COM", "A.exe", "B.EXE", "B.com"});
  // A COM program starts with SS = DS = CS at the prefix and SP at the top
  // of its 64K segment; its LOFTRIM conversion must start the same way.
  const std::string expected = std::string("\xCD\x20\xFE\xFF\0\0\0\0COM loaded", 18);
  EXPECT_EQ(out["A.COM"], expected);
  EXPECT_EQ(out["A.exe"], expected);
  EXPECT_EQ(out["B.EXE"], "EXE loaded");
  EXPECT_EQ(out["B.com"], "EXE loaded");
}

TEST_F(DosEmulator, RelocatedBinImageRunsAtItsSegment) {
  TempDir dir;
  dir.write("home/.keep", "");
  dir.write("R.EXE", relocatableExe());
  dir.write("L.COM", binLoader());
  ASSERT_EQ(fixtures::runIn(dir, "kantrel", {"-s8000", "R.EXE"}).status, 0);
  EXPECT_EQ(runInDos(dir, {"L.COM"})["L.COM"], "BIN relocated");
}

}  // namespace
