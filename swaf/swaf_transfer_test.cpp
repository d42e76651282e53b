// PUT and GET end to end: the real program under a pseudo-terminal, media
// of limited capacity, diskettes swapped between the insert-disk prompts.
//
// A medium's capacity is the process's file-size limit (ulimit -f), which
// SWAF meets as a full medium; every SWA file of a run gets the same room.
// The drive A: is one directory; at each prompt the test moves the SWA file
// the last diskette left there into its own "diskette" directory, or puts
// the diskette that GET is to read there.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dos_date_time.h"
#include "platform/platform.h"
#include "screen_model.h"
#include "testing/program_runner.h"
#include "testing/pty_driver.h"

namespace fs = std::filesystem;

namespace {

std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

void put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

void put16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

uint32_t get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The names in a directory, hidden ones included.
std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// CRC-32 as zip computes it.
uint32_t crc32Of(const std::string& bytes) {
  return libdeflate_crc32(0, bytes.data(), bytes.size());
}

// The 128 header bytes a diskette of the stored file `path` must carry,
// `run` its data: its checksum is the CRC-32 of the header with the
// checksum's two fields zero and of the data.
std::string expectedHeader(const std::string& path, const std::string& name, uint32_t totalSize,
                           uint32_t disk, uint32_t offset, const std::string& run) {
  const uint32_t length = static_cast<uint32_t>(run.size());
  std::string bytes(128, '\0');
  char banner[86];
  snprintf(banner, sizeof banner, "SWA file containing %-13s, disk %08x.\n\x1A", name.c_str(), disk);
  memcpy(&bytes[0], banner, strlen(banner));
  put32(bytes, 86, 0xBAD91CAD);
  bytes[90] = 1;
  memcpy(&bytes[93], name.c_str(), name.size());
  put32(bytes, 106, totalSize);
  struct stat status;
  stat(path.c_str(), &status);
  uint16_t date = 0;
  uint16_t time = 0;
  packDosDateTime(status.st_mtime, date, time);
  put16(bytes, 110, date);
  put16(bytes, 112, time);
  put32(bytes, 114, disk);
  put32(bytes, 118, offset);
  put32(bytes, 122, length);
  const uint32_t checksum = crc32Of(bytes + run);
  put16(bytes, 91, static_cast<uint16_t>(checksum));
  put16(bytes, 126, static_cast<uint16_t>(checksum >> 16));
  return bytes;
}

// Wine shows a symbolic link to a Windows program as what it leads to.
constexpr char kLinksUnseenUnderWine[] = "wine shows a symbolic link as the file it leads to";

// What of the `answers` a terminal still shows at the end: an insert-disk
// prompt is erased once answered, so a screen keeps what came before it.
std::string answersShown(const PtyDriver& pty, const std::string& answers) {
  if (!pty.showsScreen()) return answers;
  return pty.asShown(answers.substr(0, answers.find("Insert disk")));
}

// The disk numbers that the insert-disk prompts asked for, in order, for
// any drive.
std::vector<int> promptedDisks(const std::string& output) {
  std::vector<int> disks;
  const std::string prompt = "Insert disk ";
  for (size_t at = output.find(prompt); at != std::string::npos; at = output.find(prompt, at + 1)) {
    size_t number = at + prompt.size();
    size_t end = output.find(' ', number);
    const std::string rest = " and press any key : ";
    if (end != std::string::npos && output.compare(end, 4, " in ") == 0 &&
        output.compare(end + 6, rest.size(), rest) == 0) {
      disks.push_back(std::stoi(output.substr(number, end - number)));
    }
  }
  return disks;
}

class SwafTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.file("A"));
    fs::create_directories(dir.file("disks"));
    fs::create_directories(dir.file("restored"));
  }

  PtyOptions ptyOptions() const {
    PtyOptions options;
    options.workingDirectory = dir.path();
    options.environment["BRINDLE_DRIVE_A"] = dir.file("A");
    return options;
  }

  RunOptions runOptions() const {
    RunOptions options;
    options.workingDirectory = dir.path();
    options.environment["BRINDLE_DRIVE_A"] = dir.file("A");
    return options;
  }

  // Starts SWAF under a terminal with every file it writes limited to
  // `capacity` bytes (a multiple of 512; 0: no limit).
  bool startLimited(PtyDriver& pty, size_t capacity, const std::vector<std::string>& args,
                    PtyOptions options = {}) {
    if (options.workingDirectory.empty()) options = ptyOptions();
    std::string limit = capacity == 0 ? "unlimited" : std::to_string(capacity / 512);
    // A Windows program cannot take the signal a write past the limit
    // raises: under wine the shell ignores it for the program. Wine then
    // writes what fits and fails the next write with ERROR_GEN_FAILURE
    // (31), where a full file system gives ERROR_DISK_FULL (112); PUT takes
    // either as the end of the medium.
    const std::string ignore = programsUnderWine() ? "trap '' XFSZ && " : "";
    std::vector<std::string> shellArgs = {"-c", ignore + "ulimit -f " + limit + " && exec \"$0\" \"$@\""};
    for (const std::vector<std::string>& words : {programCommand("swaf"), onMedium(args)}) {
      shellArgs.insert(shellArgs.end(), words.begin(), words.end());
    }
    return pty.start("/bin/sh", shellArgs, options);
  }

  // Moves a file, also off a medium of its own file system.
  static void takeOut(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::remove(from);
  }

  // The medium: on Linux drive A:, mapped to the directory A; on Windows a
  // drive letter is a drive of the system, so the directory A is named as
  // the medium after the other arguments.
  static std::vector<std::string> onMedium(std::vector<std::string> args) {
    if (programsUnderWine()) args.push_back("A");
    return args;
  }
  // The current drive (C: on Linux, under wine the drive of the Linux root)
  // and the medium's drive and SWA files as the prompts and messages name
  // them.
  static std::string currentDrive() { return programsUnderWine() ? "Z:" : "C:"; }
  static std::string mediumDrive() { return programsUnderWine() ? "Z:" : "A:"; }
  static std::string onMediumShown(const std::string& name) {
    return (programsUnderWine() ? "Z:A\\" : "A:") + name;
  }
  static std::string insertDisk(int disk) {
    return "Insert disk " + std::to_string(disk) + " in " + mediumDrive() + " and press any key : ";
  }
  // The disk that the insert-disk prompt standing last asks for (0: none).
  static int diskAsked(const PtyDriver& pty) {
    const std::string& output = pty.output();
    const size_t at = output.rfind("Insert disk ");
    const std::vector<int> disks = promptedDisks(at == std::string::npos ? "" : output.substr(at));
    return disks.empty() ? 0 : disks.back();
  }
  // SWAF's report when it stops at the prompt for `disk`, without a keyboard.
  static std::string noKeyboardFor(const std::string& disk) {
    return "SWAF: no keyboard to answer \"Insert disk " + disk + " in " + mediumDrive() + "\"; stopped.\n";
  }

  std::string medium() const { return dir.file("A/big.swa"); }
  std::string diskette(int n) const { return dir.file("disks/" + std::to_string(n) + ".swa"); }

  // PUTs big.dat onto media of `capacity` bytes (0: as much as the medium
  // takes), moving each finished SWA file into disks/<n>.swa. Returns the
  // number of diskettes.
  int putOntoDiskettes(size_t capacity, int expectedDisks) {
    PtyDriver pty;
    EXPECT_TRUE(startLimited(pty, capacity, {"/put", "big.dat"})) << pty.error();
    for (int disk = 1; disk <= expectedDisks; ++disk) {
      EXPECT_TRUE(pty.waitFor(insertDisk(disk)))
          << pty.output();
      if (disk > 1) takeOut(medium(), diskette(disk - 1));
      pty.type(" ");
    }
    EXPECT_EQ(pty.waitExit(), 0) << pty.output();
    takeOut(medium(), diskette(expectedDisks));
    return expectedDisks;
  }

  // GETs restored/big.dat, handing out the SWA files in `order` (paths), one
  // at each prompt. Returns everything the terminal showed; where a screen
  // is compared, which erases each prompt answered, the prompts as they
  // stood follow.
  std::string getFromDiskettes(const std::vector<std::string>& order, int expectedStatus = 0) {
    PtyDriver pty;
    EXPECT_TRUE(pty.start("swaf", onMedium({"/get", "restored/big.dat"}), ptyOptions())) << pty.error();
    std::string prompts;
    for (const std::string& swa : order) {
      EXPECT_TRUE(pty.waitFor("and press any key : ")) << pty.output();
      if (pty.showsScreen()) prompts += pty.output().substr(pty.output().rfind("Insert disk ")) + "\r\n";
      fs::copy_file(swa, medium(), fs::copy_options::overwrite_existing);
      pty.type("x");
    }
    EXPECT_EQ(pty.waitExit(), expectedStatus) << pty.output();
    return pty.output() + prompts;
  }

  // Each diskette holds its header and the next run of the file, all but
  // the last as much as `capacity` allows.
  void expectDiskettes(const std::string& stored, const std::string& data, size_t capacity,
                       int disks) {
    const uint32_t room = capacity - 128;
    for (int disk = 1; disk <= disks; ++disk) {
      SCOPED_TRACE(disk);
      std::string swa = TempDir::read(diskette(disk));
      uint32_t offset = (disk - 1) * room;
      uint32_t length = disk < disks ? room : data.size() - offset;
      ASSERT_EQ(swa.size(), 128 + length);
      EXPECT_EQ(swa.substr(0, 128), expectedHeader(stored, "big.dat", data.size(), disk, offset,
                                                   data.substr(offset, length)));
      EXPECT_EQ(swa.substr(128), data.substr(offset, length));
    }
  }

  TempDir dir;
};

// A file spread over five diskettes: every header byte, runs that tile the
// file, and GET with the diskettes out of order, one given twice and one of
// another set among them.
TEST_F(SwafTransferTest, SpreadsOverSeveralDiskettesAndComesBackInAnyOrder) {
  const std::string data = randomBytes(20000, 7);
  const std::string stored = dir.write("big.dat", data);
  // 5120 bytes per medium: 4992 data bytes, so 4 full diskettes and 32 bytes.
  expectDiskettes(stored, data, 5120, putOntoDiskettes(5120, 5));

  // Another set whose SWA file has the same name: another file big.dat.
  fs::create_directories(dir.file("other"));
  dir.write("other/big.dat", randomBytes(300, 8));
  ProgramResult other = runProgram("swaf", onMedium({"/put", "other/big.dat"}), runOptions());
  ASSERT_EQ(other.status, 0) << other.out << other.err;
  fs::rename(medium(), dir.file("disks/other.swa"));

  std::string output = getFromDiskettes({diskette(3), dir.file("disks/other.swa"), diskette(1),
                                         diskette(2), diskette(2), diskette(5), diskette(4)});
  EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), data);
  EXPECT_EQ(promptedDisks(output), (std::vector<int>{1, 2, 2, 2, 4, 4, 4}));
  std::vector<std::string> messages = {
      "Q: Processing disk 3 out of order (was expecting 1).\r\n",
      "Q: Disk 1 belongs to another set.\r\n",
      "Q: Processing disk 1 out of order (was expecting 2).\r\n",
      "Q: Disk 2 has already been read.\r\n",
      "Q: Processing disk 5 out of order (was expecting 4).\r\n",
  };
  size_t at = 0;
  for (const std::string& message : messages) {
    size_t found = output.find(message, at);
    EXPECT_NE(found, std::string::npos) << message << " in " << output;
    if (found != std::string::npos) at = found + message.size();
  }
  // Each percentage is written over the last: a screen keeps only the last.
  if (!programsUnderWine()) {
    EXPECT_NE(output.find("  % restored/big.dat (Disc 4)\r100%\r"), std::string::npos) << output;
  }
}

// Media larger than the writes that gather the chunks: a medium fills in
// the middle of the file, not only at its end.
TEST_F(SwafTransferTest, LargerDiskettesFillInTheMiddle) {
  const std::string data = randomBytes(3 << 20, 16);
  const std::string stored = dir.write("big.dat", data);
  expectDiskettes(stored, data, 1 << 20, putOntoDiskettes(1 << 20, 4));
  getFromDiskettes({diskette(4), diskette(1), diskette(3), diskette(2)});
  EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), data);
}

// The file changes while PUT waits for the first diskette (a writer that
// ignores the lock): the set holds the size the header gives, and a file
// that became shorter is a read failure rather than an incomplete set.
TEST_F(SwafTransferTest, AFileThatChangesDuringPut) {
  struct Case {
    const char* title;
    size_t newSize;
    int status;
  } cases[] = {{"grows", 5000, 0}, {"shrinks", 1000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string data = randomBytes(3000, 17);
    dir.write("big.dat", data);
    fs::remove(medium());
    PtyDriver pty;
    ASSERT_TRUE(pty.start("swaf", onMedium({"/put", "big.dat"}), ptyOptions())) << pty.error();
    ASSERT_TRUE(pty.waitFor("and press any key : "));
    fs::resize_file(dir.file("big.dat"), c.newSize);
    pty.type(" ");
    EXPECT_EQ(pty.waitExit(), c.status) << pty.output();
    std::string swa = TempDir::read(medium());
    if (c.status == 0) {
      ASSERT_EQ(swa.size(), 128u + 3000u);
      EXPECT_EQ(get32(swa, 106), 3000u);
      EXPECT_EQ(swa.substr(128), data);
    } else {
      EXPECT_NE(pty.output().find("Read error \"big.dat\""), std::string::npos) << pty.output();
    }
  }
}

// Without a terminal the first pause goes on and the second ends the run
// with status 1 and a notice on standard error.
TEST_F(SwafTransferTest, WithoutKeyboardASecondDisketteEndsTheRun) {
  if (programsUnderWine()) GTEST_SKIP() << "Windows has no file-size limit of a process (ulimit -f)";
  dir.write("big.dat", randomBytes(6000, 9));
  ProgramResult r = runProgram(
      "/bin/sh", {"-c", "ulimit -f 10 && exec \"$0\" \"$@\"", programPath("swaf"), "/put", "big.dat"},
      runOptions());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "SWAF: no keyboard to answer \"Insert disk 2 in A:\"; stopped.\n");
  EXPECT_EQ(TempDir::read(medium()).size(), 5120u);
  EXPECT_EQ(get32(TempDir::read(medium()), 122), 5120u - 128u);
}

// From a script: a file that fits one medium, and an empty file, both ways.
TEST_F(SwafTransferTest, OneDisketteSetsFromAScript) {
  for (size_t size : {size_t(70000), size_t(0)}) {
    SCOPED_TRACE(size);
    const std::string data = randomBytes(size, 11);
    const std::string stored = dir.write("big.dat", data);
    ProgramResult put = runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions());
    EXPECT_EQ(put.status, 0) << put.out << put.err;
    std::string swa = TempDir::read(medium());
    ASSERT_EQ(swa.size(), 128 + size);
    EXPECT_EQ(swa.substr(0, 128), expectedHeader(stored, "big.dat", size, 1, 0, data));

    ProgramResult get = runProgram("swaf", onMedium({"/get", "restored/big.dat"}), runOptions());
    EXPECT_EQ(get.status, 0) << get.out << get.err;
    EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), data);
    fs::remove(medium());
    fs::remove(dir.file("restored/big.dat"));
  }
}

// The SWA format holds sizes in 32 bits: a file of 4 GiB is refused
// before anything is written.
TEST_F(SwafTransferTest, RefusesAFileOf4GiB) {
  std::string stored = dir.write("big.dat", "");
  fs::resize_file(stored, 4294967296ull);
  ProgramResult r = runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "big.dat is too large: SWA files hold files of less than 4 GiB (4294967296 bytes).\n");
  EXPECT_EQ(r.out, "SWAF    V1.18 Transfer files using floppy disks.\n");
  EXPECT_FALSE(fs::exists(medium()));
}

// Failures that end a run, with their messages and statuses.
TEST_F(SwafTransferTest, FailuresEndTheRun) {
  fs::create_directories(dir.file("somedir"));
  dir.write("small.dat", randomBytes(3000, 15));
  ASSERT_EQ(runProgram("swaf", onMedium({"/put", "small.dat"}), runOptions()).status, 0);
  struct Case {
    std::string fileSizeLimit;  // in blocks of 512 bytes; empty: none
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"", {"/put", "missing.dat"}, "File not found \"missing.dat\"\n"},
      {"", {"/put", "somedir"}, "Access denied \"somedir\"\n"},
      // A FIFO has no size to store; it is refused, never waited on.
      {"", {"/put", "pipe.dat"}, "Access denied \"pipe.dat\"\n"},
      // The restored file may hold 512 bytes only.
      {"1", {"/get", "restored/small.dat"}, "Out of space for restored/small.dat.\n"},
      // No room even for the header: the SWA file is removed and the same
      // diskette asked for again, which ends a run without a keyboard.
      {"0", {"/put", "tiny.dat"}, noKeyboardFor("1")},
      // A diskette whose header claims disk 0 and the bytes from 1000 on:
      // the bytes in front are still missing, so the file is not complete.
      {"", {"/get", "restored/gap.dat"}, noKeyboardFor("4294967295")},
      // A directory where the SWA file should be cannot be opened: the same
      // diskette is asked for again, as for a missing file.
      {"", {"/get", "restored/somedir.dat"},
       "Access denied \"" + onMediumShown("somedir.swa") + "\"\n" + noKeyboardFor("1")},
  };
  fs::create_directories(dir.file("A/somedir.swa"));
  ASSERT_EQ(mkfifo(dir.file("pipe.dat").c_str(), 0600), 0);
  dir.write("tiny.dat", "tiny");
  std::string gap = TempDir::read(dir.file("A/small.swa"));
  put32(gap, 114, 0);
  put32(gap, 118, 1000);
  put32(gap, 122, 2000);
  // Written as by a writer of no checksums, so that the header counts.
  put16(gap, 91, 0);
  put16(gap, 126, 0);
  dir.write("A/gap.swa", gap.substr(0, 128) + gap.substr(128 + 1000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // Windows has neither a file-size limit of a process nor FIFOs.
    if (programsUnderWine() && (!c.fileSizeLimit.empty() || c.args[1] == "pipe.dat")) continue;
    ProgramResult r;
    if (c.fileSizeLimit.empty()) {
      r = runProgram("swaf", onMedium(c.args), runOptions());
    } else {
      std::vector<std::string> args = {"-c", "ulimit -f " + c.fileSizeLimit + " && exec \"$0\" \"$@\"",
                                       programPath("swaf")};
      args.insert(args.end(), c.args.begin(), c.args.end());
      r = runProgram("/bin/sh", args, runOptions());
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
  }
  EXPECT_FALSE(fs::exists(dir.file("A/tiny.swa")));

  // A restored file that cannot be created is reported on standard error
  // and fails the run.
  ProgramResult r = runProgram("swaf", onMedium({"/get", "nodir/small.dat"}), runOptions());
  EXPECT_EQ(r.out, "SWAF    V1.18 Transfer files using floppy disks.\n");
  EXPECT_EQ(r.err, "Path not found \"nodir/small.dat\"\n");
  EXPECT_EQ(r.status, 1);
}

// A place the user may not write to, where nothing stands yet: creating the
// file there is denied, which is reported rather than taken for a file to
// replace (no overwrite question about a file that is not there).
TEST_F(SwafTransferTest, APlaceThatCannotBeWrittenIsReported) {
  if (programsUnderWine()) GTEST_SKIP() << "places closed by Unix modes to another user: wine runs only for its prefix's owner";
  dir.write("big.dat", "some bytes");
  ASSERT_EQ(runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions()).status, 0);
  fs::create_directories(dir.file("locked"));
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.file("locked"), fs::perms::owner_write, fs::perm_options::remove);
  RunOptions options = runOptions();
  if (geteuid() == 0) {
    if (!programReachableBy(65534, "swaf")) GTEST_SKIP() << "the build is out of reach of nobody";
    options.userId = 65534;  // root may write anywhere
  }
  struct Case {
    std::vector<std::string> args;
    std::string report;
  } cases[] = {
      {{"/put", "big.dat", "locked/"}, "Access denied \"C:locked/big.swa\"\n"},
      {{"/get", "locked/big.dat"}, "Access denied \"locked/big.dat\"\n"},
      // A read-only file in a place open to all is not replaced either.
      {{"/put", "/over", "big.dat", "open/"}, "Access denied \"C:open/big.swa\"\n"},
      {{"/get", "/over", "open/big.dat"}, "Access denied \"open/big.dat\"\n"},
  };
  fs::create_directories(dir.file("open"));
  fs::permissions(dir.file("open"), fs::perms::all);
  for (const char* name : {"open/big.swa", "open/big.dat"}) {
    dir.write(name, "old");
    fs::permissions(dir.file(name), fs::perms::owner_read | fs::perms::group_read |
                                        fs::perms::others_read);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    ProgramResult r = runProgram("swaf", c.args, options);
    EXPECT_NE(r.err.find(c.report), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("exists"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
  }
  EXPECT_EQ(TempDir::read(dir.file("open/big.swa")), "old");
  EXPECT_EQ(TempDir::read(dir.file("open/big.dat")), "old");
  EXPECT_EQ(namesIn(dir.file("open")), (std::vector<std::string>{"big.dat", "big.swa"}));
}

struct OverwriteCase {
  const char* title;
  std::vector<std::string> options;
  std::vector<std::string> keys;  // typed at each question in turn
  std::string answers;  // what the terminal shows of them (a key typed ahead
                        // of the prompt may be echoed before it)
  int status;
  bool replaced;
};

// PUT onto a medium that already holds the SWA file, with each answer.
TEST_F(SwafTransferTest, PutOverwriteQuestion) {
  const OverwriteCase cases[] = {
      {"yes", {}, {"y"}, "Yes\r\n", 0, true},
      {"all, after a bell", {}, {"xA"}, "\aAll\r\n", 0, true},
      {"quit", {}, {"q"}, "Quit\r\n0 bytes of big.dat have been SWAF PUT.\r\n", 1, false},
      {"no, then quit", {}, {"n", "q"},
       "No\r\n" + insertDisk(1), 1, false},
      {"/over asks nothing", {"/over"}, {}, "", 0, true},
  };
  const std::string data = randomBytes(1000, 12);
  dir.write("big.dat", data);
  for (const OverwriteCase& c : cases) {
    SCOPED_TRACE(c.title);
    dir.write("A/big.swa", "old");
    std::vector<std::string> args = {"/put", "big.dat"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    PtyDriver pty;
    ASSERT_TRUE(pty.start("swaf", onMedium(args), ptyOptions())) << pty.error();
    ASSERT_TRUE(pty.waitFor("and press any key : "));
    pty.type(" ");
    for (const std::string& keys : c.keys) {
      ASSERT_TRUE(pty.waitFor(onMediumShown("big.swa") + " (Disk 1) exists, Overwrite (Yes/No/All/Quit) ? "))
          << pty.output();
      pty.type(keys);
      if (keys == "n") {
        // No: the same diskette is asked for again.
        ASSERT_TRUE(pty.waitFor(insertDisk(1)));
        pty.type(" ");
      }
    }
    EXPECT_EQ(pty.waitExit(), c.status) << pty.output();
    if (!c.answers.empty()) {
      EXPECT_NE(pty.output().find(answersShown(pty, c.answers)), std::string::npos) << pty.output();
    }
    EXPECT_EQ(TempDir::read(medium()).size(), c.replaced ? 1128u : 3u);
  }
}

// GET into a file that exists, with each answer: No leaves it and succeeds
// without asking for a diskette, Quit fails, Yes and All restore.
TEST_F(SwafTransferTest, GetOverwriteQuestion) {
  const OverwriteCase cases[] = {
      {"no", {}, {"n"}, "No\r\n", 0, false},
      {"quit", {}, {"q"}, "Quit\r\n", 1, false},
      {"yes", {}, {"y"}, "Yes\r\nInsert disk 1", 0, true},
      {"all", {}, {"a"}, "All\r\nInsert disk 1", 0, true},
      // F7 would read as 'A' (All) if its second code were taken as a key.
      {"a function key is no answer", {}, {"\x1b[18~n"}, "\aNo\r\n", 0, false},
      {"/over asks nothing", {"/over"}, {}, "", 0, true},
  };
  const std::string data = randomBytes(1000, 13);
  dir.write("big.dat", data);
  ASSERT_EQ(runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions()).status, 0);
  for (const OverwriteCase& c : cases) {
    SCOPED_TRACE(c.title);
    dir.write("restored/big.dat", "old");
    // The file that takes its place keeps its permissions.
    const fs::perms perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(dir.file("restored/big.dat"), perms);
    std::vector<std::string> args = {"/get", "restored/big.dat"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    PtyDriver pty;
    ASSERT_TRUE(pty.start("swaf", onMedium(args), ptyOptions())) << pty.error();
    for (const std::string& keys : c.keys) {
      ASSERT_TRUE(pty.waitFor("restored/big.dat exists, Overwrite (Yes/No/All/Quit) ? "));
      pty.type(keys);
    }
    if (c.replaced) {
      ASSERT_TRUE(pty.waitFor("and press any key : ")) << pty.output();
      pty.type(" ");
    }
    EXPECT_EQ(pty.waitExit(), c.status) << pty.output();
    if (!c.answers.empty()) {
      EXPECT_NE(pty.output().find(answersShown(pty, c.answers)), std::string::npos) << pty.output();
    }
    if (!c.replaced) {
      EXPECT_TRUE(promptedDisks(pty.output()).empty()) << pty.output();
    }
    EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), c.replaced ? data : "old");
    // Windows keeps no permission bits of its own.
    if (!programsUnderWine()) {
      EXPECT_EQ(fs::status(dir.file("restored/big.dat")).permissions(), perms);
    }
  }
}

// A diskette that is no SWA file, or whose data disagree with its header,
// is refused and the same diskette asked for again; without a checksum on
// it, the header tells.
TEST_F(SwafTransferTest, RefusesDamagedDiskettes) {
  const std::string data = randomBytes(3000, 14);
  dir.write("big.dat", data);
  ASSERT_EQ(runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions()).status, 0);
  fs::rename(medium(), diskette(1));
  std::string good = TempDir::read(diskette(1));
  put16(good, 91, 0);
  put16(good, 126, 0);
  dir.write("disks/1.swa", good);
  dir.write("disks/short.swa", good.substr(0, 100));
  dir.write("disks/cut.swa", good.substr(0, 2000));
  dir.write("disks/long.swa", good + "trailing bytes");

  std::string output = getFromDiskettes({dir.file("disks/short.swa"), dir.file("disks/cut.swa"),
                                         dir.file("disks/long.swa"), diskette(1)});
  EXPECT_EQ(promptedDisks(output), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_NE(output.find("Q: " + onMediumShown("big.swa") + " is not an SWA file.\r\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Q: Disk 1 is damaged: its data does not match its header.\r\n"),
            std::string::npos);
  EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), data);
}


// Neither the SWA file nor the restored file is ever written through a
// symbolic link: a link standing at the name is replaced as itself by a
// regular file, whether it leads to a file outside or nowhere.
TEST_F(SwafTransferTest, NeverWritesThroughALink) {
  if (programsUnderWine()) GTEST_SKIP() << kLinksUnseenUnderWine;
  const std::string data = randomBytes(3000, 21);
  dir.write("big.dat", data);
  ASSERT_EQ(runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions()).status, 0);
  const std::string swa = TempDir::read(medium());
  struct Case {
    const char* title;
    std::vector<std::string> args;
    std::string link;    // the name a link stands at
    std::string target;  // where it leads
    std::string keys;    // answer to the overwrite question (empty: none asked)
  } cases[] = {
      {"PUT, a link to a file outside", {"/put", "/over", "big.dat"}, "A/big.swa",
       "../elsewhere/precious", ""},
      {"PUT, a dangling link", {"/put", "/over", "big.dat"}, "A/big.swa", "../elsewhere/nothing", ""},
      {"PUT, a dangling link, answered Yes", {"/put", "big.dat"}, "A/big.swa",
       "../elsewhere/nothing", "y"},
      {"GET, a link to a file outside", {"/get", "/over", "restored/big.dat"}, "restored/big.dat",
       "../elsewhere/precious", ""},
      {"GET, a dangling link", {"/get", "/over", "restored/big.dat"}, "restored/big.dat",
       "../elsewhere/nothing", ""},
      {"GET, a link to a file outside, answered Yes", {"/get", "restored/big.dat"},
       "restored/big.dat", "../elsewhere/precious", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    dir.write("elsewhere/precious", "precious");
    dir.write("A/big.swa", swa);
    fs::remove(dir.file(c.link));
    fs::create_symlink(c.target, dir.file(c.link));
    if (c.keys.empty()) {
      ProgramResult r = runProgram("swaf", c.args, runOptions());
      EXPECT_EQ(r.status, 0) << r.out << r.err;
    } else {
      PtyDriver pty;
      ASSERT_TRUE(pty.start("swaf", onMedium(c.args), ptyOptions())) << pty.error();
      // PUT asks for the diskette first, GET about the restored file first.
      const bool questionFirst = c.args[0] == "/get";
      for (int prompt = 0; prompt < 2; ++prompt) {
        const bool question = (prompt == 0) == questionFirst;
        ASSERT_TRUE(pty.waitFor(question ? "(Yes/No/All/Quit) ? " : "press any key : "))
            << pty.output();
        pty.type(question ? c.keys : " ");
      }
      EXPECT_EQ(pty.waitExit(), 0) << pty.output();
    }
    EXPECT_EQ(TempDir::read(dir.file("elsewhere/precious")), "precious");
    EXPECT_FALSE(fs::exists(dir.file("elsewhere/nothing")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file(c.link))));
    EXPECT_EQ(TempDir::read(dir.file(c.link)), c.link == "A/big.swa" ? swa : data);
  }
}

// GET never restores onto the SWA file it is about to read, by any
// spelling: it is refused before anything is written, and the diskette
// keeps its data.
TEST_F(SwafTransferTest, GetRefusesToRestoreOntoTheSwaFile) {
  dir.write("big.dat", randomBytes(3000, 22));
  ASSERT_EQ(runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions()).status, 0);
  const std::string swa = TempDir::read(medium());
  fs::copy_file(medium(), dir.file("A/link.swa"));
  fs::create_symlink("../A/link.swa", dir.file("restored/link.swa"));
  struct Case {
    std::string workingDirectory;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      // A <drive> given as a directory is shown with the host's separator.
      {"A", {"/get", "/over", "big.swa", "./"}, "Sharing violation \"" + currentDrive() + shownPath("./big.swa") + "\"\n"},
      {"", {"/get", "/over", "A/big.swa"}, "Sharing violation \"" + onMediumShown("big.swa") + "\"\n"},
      {"", {"/get", "/over", "restored/../A/./big.swa", "A/"}, "Sharing violation \"" + currentDrive() + shownPath("A/big.swa") + "\"\n"},
      {"", {"/get", "/over", "restored/link.swa"}, "Sharing violation \"" + onMediumShown("link.swa") + "\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    RunOptions options = runOptions();
    options.workingDirectory = dir.file(c.workingDirectory);
    const bool ownDrive = c.args.size() == 4;  // a <drive> of its own
    ProgramResult r = runProgram("swaf", ownDrive ? c.args : onMedium(c.args), options);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(TempDir::read(medium()), swa);
    EXPECT_EQ(TempDir::read(dir.file("A/link.swa")), swa);
  }
  EXPECT_EQ(namesIn(dir.file("A")), (std::vector<std::string>{"big.swa", "link.swa"}));
  EXPECT_EQ(namesIn(dir.file("restored")), (std::vector<std::string>{"link.swa"}));
}

// An existing file is replaced only when the restore is complete: a run
// that fails, or ends by a signal, leaves it as it was and nothing beside it.
TEST_F(SwafTransferTest, GetKeepsTheOldFileUntilTheRestoreIsComplete) {
  if (programsUnderWine()) {
    // A signal reaches wine, not the Windows program, which ends on its
    // console's Ctrl-C; and wine reports a write past the file-size limit
    // as a general failure, not as a full disk.
    GTEST_SKIP() << "signals and the file-size limit are Linux's";
  }
  const std::string data = randomBytes(6000, 23);
  dir.write("big.dat", data);
  putOntoDiskettes(5120, 2);
  struct Case {
    const char* title;
    size_t capacity;  // of the restored file (0: no limit)
    int signal;       // sent at a prompt (0: none, the run fails)
    int atDisk;       // the prompt for this diskette
    int status;
  } cases[] = {
      {"out of space", 1024, 0, 0, 1},
      {"SIGINT at the first prompt", 0, SIGINT, 1, 128 + SIGINT},
      {"SIGINT", 0, SIGINT, 2, 128 + SIGINT},
      {"SIGTERM", 0, SIGTERM, 2, 128 + SIGTERM},
      {"SIGQUIT", 0, SIGQUIT, 2, 128 + SIGQUIT},
      {"SIGHUP", 0, SIGHUP, 2, 128 + SIGHUP},
      // Every other signal whose default action ends the program.
      {"SIGUSR1", 0, SIGUSR1, 2, 128 + SIGUSR1},
      {"SIGUSR2", 0, SIGUSR2, 2, 128 + SIGUSR2},
      {"SIGALRM", 0, SIGALRM, 2, 128 + SIGALRM},
      {"SIGXCPU", 0, SIGXCPU, 2, 128 + SIGXCPU},
      {"SIGABRT", 0, SIGABRT, 2, 128 + SIGABRT},
      {"SIGVTALRM", 0, SIGVTALRM, 2, 128 + SIGVTALRM},
      {"SIGPWR", 0, SIGPWR, 2, 128 + SIGPWR},
      {"a real-time signal", 0, SIGRTMIN + 3, 2, 128 + SIGRTMIN + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    dir.write("restored/big.dat", "old");
    fs::copy_file(diskette(1), medium(), fs::copy_options::overwrite_existing);
    PtyDriver pty;
    ASSERT_TRUE(startLimited(pty, c.capacity, {"/get", "/over", "restored/big.dat"}));
    for (int disk = 1; disk <= std::max(c.atDisk, 1); ++disk) {
      ASSERT_TRUE(pty.waitFor(insertDisk(disk)))
          << pty.output();
      ASSERT_TRUE(pty.waitForKeyMode());
      if (disk == c.atDisk) {
        pty.sendSignal(c.signal);
      } else {
        pty.type(" ");
      }
    }
    EXPECT_EQ(pty.waitExit(), c.status) << pty.output();
    if (c.signal == 0) {
      EXPECT_NE(pty.output().find("Out of space for restored/big.dat."), std::string::npos);
    }
    EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), "old");
    EXPECT_EQ(namesIn(dir.file("restored")), (std::vector<std::string>{"big.dat"}));
  }
}

// Ctrl-C typed twice in quick succession at the prompt for the next
// diskette, or a second signal while the first one is handled: the
// half-restored file goes all the same, once, and the old one stays.
TEST_F(SwafTransferTest, SignalsInQuickSuccessionAtTheDiskPromptLeaveNothingBehind) {
  const std::string data = randomBytes(6000, 29);
  dir.write("big.dat", data);
  putOntoDiskettes(5120, 2);
  const struct {
    const char* title;
    int pauseMicroseconds;  // between the two (-1: both Ctrl-C in one write)
    int second;             // 0: a second Ctrl-C, else a signal sent
    int status;
  } cases[] = {
      {"Ctrl-C Ctrl-C at once", -1, 0, 128 + SIGINT},
      {"Ctrl-C, Ctrl-C", 100, 0, 128 + SIGINT},
      {"Ctrl-C, SIGHUP", 0, SIGHUP, -1},
      {"Ctrl-C, SIGTERM", 50, SIGTERM, -1},
  };
  for (const auto& c : cases) {
    // Under wine Ctrl-C typed at the terminal reaches the Windows program as
    // its console's control event; a signal sent reaches wine, not the
    // program, which takes no Unix signals.
    if (programsUnderWine() && c.second != 0) continue;
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE(std::string(c.title) + ", round " + std::to_string(round));
      dir.write("restored/big.dat", "old");
      fs::copy_file(diskette(1), medium(), fs::copy_options::overwrite_existing);
      PtyDriver pty;
      ASSERT_TRUE(pty.start("swaf", onMedium({"/get", "/over", "restored/big.dat"}), ptyOptions())) << pty.error();
      ASSERT_TRUE(pty.waitFor(insertDisk(1))) << pty.output();
      ASSERT_TRUE(pty.waitForKeyMode());
      pty.type(" ");
      ASSERT_TRUE(pty.waitFor(insertDisk(2))) << pty.output();
      ASSERT_TRUE(pty.waitForKeyMode());
      if (c.pauseMicroseconds < 0) {
        pty.type("\x03\x03");
      } else {
        pty.type("\x03");
        usleep(c.pauseMicroseconds);
        if (c.second == 0) {
          pty.type("\x03");
        } else {
          pty.sendSignal(c.second);
        }
      }
      const int status = pty.waitExit();
      // Whichever signal ended it, the program ended by a signal. Under wine
      // its console's Ctrl-C ends it, with Windows' status for that.
      if (programsUnderWine()) {
        EXPECT_EQ(status, kWineStatusAfterCtrlC) << pty.output();
      } else if (c.status > 0) {
        EXPECT_EQ(status, c.status) << pty.output();
      } else {
        EXPECT_TRUE(status == 128 + SIGINT || status == 128 + c.second) << status;
      }
      EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), "old");
      EXPECT_EQ(namesIn(dir.file("restored")), (std::vector<std::string>{"big.dat"}));
    }
  }
}

// A FIFO where the SWA file belongs is reported at once, never waited on.
TEST_F(SwafTransferTest, AFifoOnTheMediumIsReported) {
  if (programsUnderWine()) GTEST_SKIP() << "Windows has no FIFOs";
  dir.write("big.dat", "some bytes");
  ASSERT_EQ(mkfifo(medium().c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"/put", "/over", "big.dat"}, "Access denied \"A:big.swa\"\n"},
      {{"/get", "restored/big.dat"},
       "Access denied \"A:big.swa\"\nSWAF: no keyboard to answer \"Insert disk 1 in A:\"; stopped.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProgramResult r = runProgram("swaf", c.args, runOptions());
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::is_fifo(medium()));
  }
  EXPECT_EQ(namesIn(dir.file("restored")), std::vector<std::string>{});
}

// A medium of its own, mounted for one test (root only): its file system
// fills, and the kernel cannot copy between it and the test's own.
class SmallMedium {
 public:
  SmallMedium(const std::string& where, size_t size) : where_(where) {
    std::string options = "size=" + std::to_string(size);
    mounted_ = mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallMedium() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string where_;
  bool mounted_ = false;
};

// Media that fill: each diskette takes all the room its file system has,
// and the set comes back whole; a restore onto a full file system is out of
// space and leaves the old file.
TEST_F(SwafTransferTest, MediaWhoseFileSystemFills) {
  SmallMedium small(dir.file("A"), 256 << 10);
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const std::string data = randomBytes(700000, 24);
  const std::string stored = dir.write("big.dat", data);
  expectDiskettes(stored, data, 256 << 10, putOntoDiskettes(0, 3));

  SmallMedium smallRestore(dir.file("restored"), 64 << 10);
  ASSERT_TRUE(smallRestore.mounted());
  dir.write("restored/big.dat", "old");
  PtyDriver pty;
  ASSERT_TRUE(pty.start("swaf", onMedium({"/get", "/over", "restored/big.dat"}), ptyOptions()));
  ASSERT_TRUE(pty.waitFor("and press any key : "));
  fs::copy_file(diskette(1), medium(), fs::copy_options::overwrite_existing);
  pty.type(" ");
  EXPECT_EQ(pty.waitExit(), 1) << pty.output();
  EXPECT_NE(pty.output().find("Out of space for restored/big.dat."), std::string::npos);
  EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), "old");
  EXPECT_EQ(namesIn(dir.file("restored")), (std::vector<std::string>{"big.dat"}));
}

// On a terminal the prompts and progress lines are erased for real, a line
// that a message follows is kept, and the run ends with the cursor at the
// start of a clean line (the next command's output starts there).
TEST_F(SwafTransferTest, ProgressLinesOnATerminal) {
  const std::string name = "a-rather-long-file-name-for-its-progress-line.dat";
  const std::string swaName = "a-rather-long-file-name-for-its-progress-line.swa";
  dir.write(name, randomBytes(6000, 25));
  struct Case {
    const char* title;
    std::vector<std::string> args;
    size_t capacity;
    int status;
    std::vector<std::string> rows;  // the screen's rows from the second on
  } cases[] = {
      {"two diskettes", {"/put", name}, 5120, 0, {""}},
      {"a failure keeps the line",  // with the first diskette on the medium
       {"/get", "/over", "restored/" + name},
       1024,
       1,
       {"17% restored/" + name + " (Disc 1)", "Out of space for restored/" + name + ".", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Wine reports a write past a restored file's size limit (EFBIG) as
    // ERROR_GEN_FAILURE, not as a full disk: GET names a general failure.
    if (programsUnderWine() && c.status != 0) continue;
    if (c.status != 0) takeOut(dir.file("disks/1.swa"), dir.file("A/" + swaName));
    PtyOptions options = ptyOptions();
    options.columns = 120;
    PtyDriver pty;
    ASSERT_TRUE(startLimited(pty, c.capacity, c.args, options));
    for (int disk = 1; disk <= 2 && pty.waitFor("and press any key : ", 2000); ++disk) {
      if (disk == 2) takeOut(dir.file("A/" + swaName), dir.file("disks/1.swa"));
      pty.type(" ");
    }
    EXPECT_EQ(pty.waitExit(), c.status) << pty.output();
    ScreenModel screen(25, 120, false);
    screen.feed(pty.received());
    EXPECT_EQ(screen.rowText(0).rfind("SWAF    V1.18 Transfer files using floppy disks.", 0), 0u);
    for (size_t row = 0; row < c.rows.size(); ++row) {
      std::string text = screen.rowText(static_cast<int>(row) + 1);
      EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.rows[row]) << "row " << row + 1;
    }
    EXPECT_EQ(screen.cursor(), (ScreenPosition{static_cast<int>(c.rows.size()), 0}));
  }
}

// To a file or a pipe nothing is drawn over: each prompt and each
// diskette's progress line is written once, as a line of its own.
TEST_F(SwafTransferTest, ProgressLinesToAFile) {
  dir.write("big.dat", randomBytes(3000, 26));
  const std::string banner = "SWAF    V1.18 Transfer files using floppy disks.\n";
  const std::string prompt = "Insert disk 1 in " + mediumDrive() + " and press any key : \n";
  ProgramResult put = runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions());
  EXPECT_EQ(put.out, banner + prompt + "100%" + onMediumShown("big.swa") + " (Disk 1)\n");
  ProgramResult get = runProgram("swaf", onMedium({"/get", "restored/big.dat"}), runOptions());
  EXPECT_EQ(get.out, banner + prompt + "100%restored/big.dat (Disc 1)\n");
}

// The SWA files of a PUT of `data` as big.dat onto three media, each
// flipped in one byte in turn: in the data of each diskette and in each
// field of a header. One GET meets them all, each diskette's damaged copies
// one after another at its prompt: it names each damaged diskette, asks for
// it again and restores the good one in its place; the old file stays
// until then.
TEST_F(SwafTransferTest, DamagedMediaAreNamedAndAskedForAgain) {
  const std::string data = randomBytes(12000, 31);
  dir.write("big.dat", data);
  putOntoDiskettes(5120, 3);
  struct Case {
    const char* title;
    int disk;          // the diskette damaged
    size_t at;         // the byte flipped, or the new length when cut
    uint8_t flip;      // 0: the file is cut at `at` (or longer, with bytes added)
    int named;         // the disk number the message names
  } cases[] = {
      {"data of disk 1", 1, 128 + 4000, 0x10, 1},
      {"data of disk 2", 2, 128, 0x01, 2},
      {"data of disk 3, its last byte", 3, 128 + 2015, 0x80, 3},
      {"banner", 2, 10, 0x20, 2},
      // Bytes that the fields' decoding passes over still count.
      {"the banner's last byte", 2, 85, 0x01, 2},
      {"the name's last byte", 3, 105, 0x01, 3},
      {"signature", 2, 87, 0x01, 2},
      {"format", 1, 90, 0x02, 1},
      {"checksum, low half", 3, 91, 0x01, 3},
      {"name", 2, 95, 0x01, 2},
      {"name of the first diskette", 1, 95, 0x01, 1},
      {"total size", 3, 107, 0x01, 3},
      {"date", 2, 110, 0x01, 2},
      {"time", 1, 112, 0x01, 1},
      {"disk number", 1, 114, 0x04, 5},
      {"data offset over a restored run", 2, 119, 0x01, 2},
      {"data offset", 1, 119, 0x01, 1},
      {"data length", 2, 122, 0x01, 2},
      {"checksum, high half", 1, 127, 0x40, 1},
      {"cut short", 2, 3000, 0, 2},
      {"bytes added", 3, 128 + 2016 + 7, 0, 3},
  };
  dir.write("restored/big.dat", "old");
  PtyDriver pty;
  ASSERT_TRUE(pty.start("swaf", onMedium({"/get", "/over", "restored/big.dat"}), ptyOptions()));
  std::vector<int> asked;
  std::vector<int> expectedAsked;
  for (int disk = 1; disk <= 3; ++disk) {
    std::vector<const Case*> damagedCopies;
    for (const Case& c : cases) {
      if (c.disk == disk) damagedCopies.push_back(&c);
    }
    damagedCopies.push_back(nullptr);  // then the good one
    for (const Case* c : damagedCopies) {
      SCOPED_TRACE(c != nullptr ? c->title : "disk " + std::to_string(disk) + " undamaged");
      ASSERT_TRUE(pty.waitFor("and press any key : ")) << pty.output();
      asked.push_back(diskAsked(pty));
      expectedAsked.push_back(disk);
      EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), "old");
      std::string swa = TempDir::read(diskette(disk));
      if (c != nullptr && c->flip != 0) {
        swa[c->at] = static_cast<char>(swa[c->at] ^ c->flip);
      } else if (c != nullptr) {
        swa.resize(c->at, 'x');
      }
      dir.write("A/big.swa", swa);
      pty.type(" ");
      if (c == nullptr) continue;
      const std::string message = "Q: Disk " + std::to_string(c->named) +
                                  " is damaged: its data do not match their checksum.\r\n";
      EXPECT_TRUE(pty.waitFor(message)) << pty.output();
    }
  }
  EXPECT_EQ(pty.waitExit(), 0) << pty.output();
  EXPECT_EQ(asked, expectedAsked);
  EXPECT_EQ(pty.output().find("no checksum"), std::string::npos) << pty.output();
  EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), data);
  EXPECT_EQ(namesIn(dir.file("restored")), (std::vector<std::string>{"big.dat"}));
}

// A run that ends with a damaged diskette refused and no other given ends
// with status 1 and leaves the old file as it was, nothing beside it.
TEST_F(SwafTransferTest, ARunEndingWithADamagedMediumFails) {
  dir.write("big.dat", randomBytes(3000, 32));
  ASSERT_EQ(runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions()).status, 0);
  std::string swa = TempDir::read(medium());
  swa[2000] = static_cast<char>(swa[2000] ^ 1);
  dir.write("A/big.swa", swa);
  dir.write("restored/big.dat", "old");
  ProgramResult r = runProgram("swaf", onMedium({"/get", "/over", "restored/big.dat"}), runOptions());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Q: Disk 1 is damaged: its data do not match their checksum.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, noKeyboardFor("1"));
  EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), "old");
  EXPECT_EQ(namesIn(dir.file("restored")), (std::vector<std::string>{"big.dat"}));
}

// SWA files as the first writers made them, both checksum fields zero (the
// headers built here byte by byte): restored as before, each diskette with
// a note that it could not be checked.
TEST_F(SwafTransferTest, MediaWithoutAChecksumAreRestoredWithANote) {
  const std::string data = randomBytes(7000, 33);
  const std::string stored = dir.write("big.dat", data);
  const uint32_t split = 4000;
  for (int disk = 1; disk <= 2; ++disk) {
    const uint32_t offset = disk == 1 ? 0 : split;
    const std::string run = disk == 1 ? data.substr(0, split) : data.substr(split);
    std::string header = expectedHeader(stored, "big.dat", data.size(), disk, offset, run);
    put16(header, 91, 0);
    put16(header, 126, 0);
    dir.write("disks/" + std::to_string(disk) + ".swa", header + run);
  }
  std::string output = getFromDiskettes({diskette(2), diskette(1)});
  EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), data);
  for (int disk : {2, 1}) {
    const std::string note = "Q: Disk " + std::to_string(disk) +
                             " carries no checksum: its data could not be checked.\r\n";
    EXPECT_NE(output.find(note), std::string::npos) << output;
  }
}

// The restored file has the stored file's date, as the header holds it (to
// two seconds), whatever the date of its restoring; PUT then GET of a file
// of one diskette and of three.
TEST_F(SwafTransferTest, TheRestoredFileKeepsItsDate) {
  struct tm local = {};
  local.tm_year = 2001 - 1900;
  local.tm_mon = 1;
  local.tm_mday = 3;
  local.tm_hour = 4;
  local.tm_min = 5;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  const time_t stamp = mktime(&local);
  for (size_t size : {size_t(3000), size_t(12000)}) {
    SCOPED_TRACE(size);
    const std::string data = randomBytes(size, 34);
    const std::string stored = dir.write("big.dat", data);
    fs::last_write_time(stored, std::chrono::file_clock::from_sys(
                                    std::chrono::system_clock::from_time_t(stamp)));
    const int disks = size > 5000 ? 3 : 1;
    putOntoDiskettes(5120, disks);
    dir.write("restored/big.dat", "old");
    std::vector<std::string> order;
    for (int disk = 1; disk <= disks; ++disk) order.push_back(diskette(disk));
    PtyDriver pty;
    ASSERT_TRUE(pty.start("swaf", onMedium({"/get", "/over", "restored/big.dat"}), ptyOptions()));
    for (const std::string& swa : order) {
      ASSERT_TRUE(pty.waitFor("and press any key : ")) << pty.output();
      fs::copy_file(swa, medium(), fs::copy_options::overwrite_existing);
      pty.type(" ");
    }
    EXPECT_EQ(pty.waitExit(), 0) << pty.output();
    EXPECT_EQ(TempDir::read(dir.file("restored/big.dat")), data);
    struct stat status;
    ASSERT_EQ(stat(dir.file("restored/big.dat").c_str(), &status), 0);
    EXPECT_LE(std::abs(static_cast<long>(status.st_mtime - stamp)), 1L);
    fs::remove(medium());
  }
}

// The percentages in the order a terminal receives them, after the
// progress line of the first diskette.
std::vector<int> percentSequence(const std::string& output, const std::string& line) {
  std::vector<int> percentages;
  size_t at = output.find(line);
  if (at == std::string::npos) return percentages;
  at += line.size();
  while (at + 3 < output.size() && isdigit(static_cast<unsigned char>(output[at]))) {
    size_t end = output.find("%\r", at);
    if (end == std::string::npos || end - at > 3) break;
    percentages.push_back(std::stoi(output.substr(at, end - at)));
    at = end + 2;
  }
  return percentages;
}

// On a terminal every step of 32,767 bytes shows its percentage, PUT and
// GET alike: a file of 30 such steps, on one medium.
TEST_F(SwafTransferTest, PercentagesOnATerminalMoveEveryChunk) {
  if (programsUnderWine()) GTEST_SKIP() << "each percentage is written over the last: the screen keeps only the last";
  const std::vector<int> steps = {3,  6,  10, 13, 16, 20, 23, 26, 30, 33, 36, 40, 43, 46, 50,
                                  53, 56, 60, 63, 66, 70, 73, 76, 80, 83, 86, 90, 93, 96, 100};
  dir.write("big.dat", randomBytes(983010, 35));
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"/put", "big.dat"}, "  % A:big.swa (Disk 1)\r"},
      {{"/get", "restored/big.dat"}, "  % restored/big.dat (Disc 1)\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    PtyDriver pty;
    ASSERT_TRUE(pty.start("swaf", onMedium(c.args), ptyOptions())) << pty.error();
    ASSERT_TRUE(pty.waitFor("and press any key : "));
    pty.type(" ");
    EXPECT_EQ(pty.waitExit(), 0) << pty.output();
    EXPECT_EQ(percentSequence(pty.output(), c.line), steps) << pty.output();
  }
}

// A FIFO, a socket or a device at the restored name is "Access denied",
// before any question and before anything is written: it stays as it was,
// and nothing is left beside it.
TEST_F(SwafTransferTest, SpecialFilesAtTheRestoredNameAreRefused) {
  if (programsUnderWine()) GTEST_SKIP() << "Windows has no FIFOs, sockets or device files in a directory";
  dir.write("big.dat", randomBytes(3000, 36));
  ASSERT_EQ(runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions()).status, 0);
  struct Case {
    const char* title;
    mode_t type;
    dev_t device;
    bool rootOnly;
  } cases[] = {
      {"FIFO", S_IFIFO, 0, false},
      {"socket", S_IFSOCK, 0, false},
      {"character device", S_IFCHR, makedev(1, 3), true},
  };
  const std::string target = dir.file("restored/big.dat");
  for (const Case& c : cases) {
    if (c.rootOnly && geteuid() != 0) continue;
    for (bool over : {false, true}) {
      SCOPED_TRACE(std::string(c.title) + (over ? ", /over" : ""));
      ASSERT_EQ(mknod(target.c_str(), c.type | 0600, c.device), 0) << strerror(errno);
      std::vector<std::string> args = {"/get", "restored/big.dat"};
      if (over) args.push_back("/over");
      ProgramResult r = runProgram("swaf", args, runOptions());
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "SWAF    V1.18 Transfer files using floppy disks.\n");
      EXPECT_EQ(r.err, "Access denied \"restored/big.dat\"\n");
      struct stat status;
      ASSERT_EQ(lstat(target.c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & S_IFMT, c.type);
      EXPECT_EQ(namesIn(dir.file("restored")), (std::vector<std::string>{"big.dat"}));
      fs::remove(target);
    }
  }
}

// GET over a set-ID program of another user: root keeps the owner, the
// group and with them the set-ID bits; a user who may write the file but
// cannot give it to its owner gets it as their own, without set-ID bits
// (no program running with rights its owner never gave it).
TEST_F(SwafTransferTest, ReplacedFilesKeepOwnerAndSetIdBitsOnlyTogether) {
  if (programsUnderWine()) GTEST_SKIP() << "Windows files have no Unix owner, group or set-ID bits";
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
  const std::string data = randomBytes(3000, 37);
  dir.write("big.dat", data);
  ASSERT_EQ(runProgram("swaf", onMedium({"/put", "big.dat"}), runOptions()).status, 0);
  const uid_t nobody = 65534;
  const gid_t nogroup = 65534;
  struct Case {
    const char* title;
    int restorer;          // -1: root
    uid_t owner;
    gid_t group;
    mode_t mode;
    uid_t expectedOwner;
    gid_t expectedGroup;
    mode_t expectedMode;
  } cases[] = {
      {"root over another user's program", -1, nobody, nogroup, 06755, nobody, nogroup, 06755},
      {"a user over root's writable program", int(nobody), 0, 0, 06777, nobody, nogroup, 0777},
  };
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(dir.file("restored"), fs::perms::all);
  fs::permissions(dir.file("A"), fs::perms::all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.restorer >= 0 && !programReachableBy(c.restorer, "swaf")) {
      GTEST_SKIP() << "the build is out of reach of nobody";
    }
    const std::string target = dir.write("restored/big.dat", "old");
    ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    RunOptions options = runOptions();
    options.userId = c.restorer;
    ProgramResult r = runProgram("swaf", {"/get", "/over", "restored/big.dat"}, options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(TempDir::read(target), data);
    struct stat status;
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, c.expectedOwner);
    EXPECT_EQ(status.st_gid, c.expectedGroup);
    EXPECT_EQ(status.st_mode & 07777, c.expectedMode);
  }
}

}  // namespace
