// KLIR end to end: the real program on real temporary trees, its questions
// answered through a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/platform.h"
#include "testing/program_runner.h"
#include "testing/pty_driver.h"

namespace {

const std::string kUsage = "KLIR [/Help] [/Options[-|+]] Filespecs ...\n";

ProgramResult klir(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions options;
  options.workingDirectory = dir.path();
  options.environment["LC_ALL"] = "C";
  return runProgram("klir", args, options);
}

bool exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

bool writable(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && (status.st_mode & S_IWUSR) != 0;
}

void makeReadOnly(const std::string& path) { chmod(path.c_str(), 0444); }

TEST(KlirTest, NoOperandShowsTheHelpScreenWithSlash) {
  TempDir dir;
  ProgramResult result = klir(dir, {"-s"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Incorrect number of arguments.\n\n");
  EXPECT_EQ(result.out,
            "KLIR    V1.23 Extended Delete.\n"
            "Copyright (c) 1993 The Brindle Tool Suite authors.\n\n" +
                kUsage +
                "     Enhanced wildcards *,?,[],{} may be used in Filespecs.\n\n"
                "Where the options are ('+' means currently enabled) :\n"
                " /s+ Search subdirectories               /d- Remove directories also\n"
                " /n- No action, just display filenames   /p- Prompt before deleting\n"
                " /r- Override READ-ONLY protection       /v+ Display names as deleted\n"
                " /y- Assume yes to initial prompt        /z- Zero contents of file\n"
                " /a  Include/Exclude file by attribute +|-[ndvRASH]\n");
}

struct OptionCase {
  std::vector<std::string> args;
  std::string out;
  int status;
};

TEST(KlirTest, OptionErrors) {
  TempDir dir;
  const OptionCase cases[] = {
      {{"-sa", "x"}, "Unrecognised option 'a' in \"-sa\".\n" + kUsage, 1},
      {{"-a+q", "x"}, "Unrecognised attribute 'q'.  Use N, D, V, R, A, S, or H.\n" + kUsage, 1},
      {{"/a+", "x"}, std::string("Unrecognised attribute '") + '\0' + "'.  Use N, D, V, R, A, S, or H.\n" + kUsage, 1},
      {{"-!", "x"}, "Option '!' is not supported.\n" + kUsage, 1},
      {{"-s?", "x"}, "Option '?' must be on its own.\n" + kUsage, 1},
      {{"-x", "x"}, "Unrecognised option 'x' in \"-x\".\n" + kUsage, 1},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProgramResult result = klir(dir, c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.out);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(KlirTest, ListsDeletesAndCounts) {
  TempDir dir;
  dir.write("notes.bak", std::string(1234, 'x'));
  dir.write("keep.txt", "keep");
  ProgramResult result = klir(dir, {"notes.bak", "/y"});
  EXPECT_EQ(result.status, 0);
  // Attributes, size in eight columns, date text, path padded to 16.
  std::string shape = result.out;
  for (char& c : shape) {
    if (c >= '0' && c <= '9') c = '9';
  }
  EXPECT_EQ(shape, "---wa--     9999 99/99/99 99:99:99 notes.bak       \n       9 file deleted.\n") << result.out;
  EXPECT_FALSE(exists(dir.file("notes.bak")));
  EXPECT_TRUE(exists(dir.file("keep.txt")));

  dir.write("a.bak", "");
  dir.write("b.bak", "");
  result = klir(dir, {"-yv-", "*.bak"});
  EXPECT_EQ(result.out, "       2 files deleted.\n");
}

TEST(KlirTest, SizesPast4GiBAreListedAsTheyAre) {
  // Sparse files: real sizes, next to nothing on the disk. The size column
  // widens for them.
  TempDir dir;
  const struct {
    const char* name;
    off_t size;
    const char* shown;
  } files[] = {{"a5g.img", 5ll << 30, " 5368709120 "}, {"b12g.img", 12ll << 30, " 12884901888 "}};
  for (const auto& f : files) {
    const std::string path = dir.write(f.name, "");
    ASSERT_EQ(truncate(path.c_str(), f.size), 0);
  }
  const ProgramResult result = klir(dir, {"/y/n", "*.img"});
  EXPECT_EQ(result.status, 0);
  for (const auto& f : files) {
    EXPECT_NE(result.out.find(std::string("---wa--") + f.shown), std::string::npos) << result.out;
  }
  EXPECT_NE(result.out.find("       2 files would be deleted.\n"), std::string::npos);
}

// Three files whose names differ in letter case only: a name without
// wildcard characters takes its own spelling, a pattern takes every case.
TEST(KlirTest, ALiteralNameDeletesOneSpelling) {
  const std::vector<std::string> spellings = {"Notes.txt", "notes.txt", "NOTES.TXT"};
  const struct {
    std::string operand;
    std::vector<bool> gone;  // for each of `spellings`
    std::string totals;
  } cases[] = {
      {"notes.txt", {false, true, false}, "       1 file deleted.\n"},
      {"NOTES.TXT", {false, false, true}, "       1 file deleted.\n"},
      {"Notes.TXT", {false, false, false}, "       0 files deleted.\n"},
      {"notes.tx?", {true, true, true}, "       3 files deleted.\n"},
      {"[n]otes.txt", {true, true, true}, "       3 files deleted.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operand);
    TempDir dir;
    for (const std::string& name : spellings) dir.write(name, name);
    const ProgramResult result = klir(dir, {"/y/v-", c.operand});
    EXPECT_EQ(result.out, c.totals);
    for (size_t k = 0; k < spellings.size(); ++k) EXPECT_EQ(exists(dir.file(spellings[k])), !c.gone[k]) << spellings[k];
  }

  // Down a tree, with directories: only the directories spelt "build" go.
  TempDir dir;
  dir.write("src/BUILD/keep.txt", "keep");
  dir.write("src/Build/keep.txt", "keep");
  ASSERT_EQ(mkdir(dir.file("build").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("src/build").c_str(), 0755), 0);
  const ProgramResult result = klir(dir, {"/s/d/y/v-", "build"});
  EXPECT_EQ(result.out, "       2 files deleted.\n");
  EXPECT_FALSE(exists(dir.file("build")));
  EXPECT_FALSE(exists(dir.file("src/build")));
  EXPECT_EQ(TempDir::read(dir.file("src/BUILD/keep.txt")), "keep");
  EXPECT_EQ(TempDir::read(dir.file("src/Build/keep.txt")), "keep");
}

TEST(KlirTest, ABackslashInANameFoundIsPartOfIt) {
  if (programsUnderWine()) GTEST_SKIP() << "a backslash separates on Windows: no name there holds one";
  // The entry found is deleted, never the file its name would reach as a
  // path; only the operand is read with the backslash as a separator.
  TempDir dir;
  dir.write("a\\b.bak", "");
  dir.write("a/b.bak", "");
  dir.write("d\\x/in.bak", "");
  ProgramResult result = klir(dir, {"/y/v-", "*.bak"});
  EXPECT_EQ(result.out, "       1 file deleted.\n");
  EXPECT_FALSE(exists(dir.file("a\\b.bak")));
  EXPECT_TRUE(exists(dir.file("a/b.bak")));

  result = klir(dir, {"/y/v-/s", "in.bak"});
  EXPECT_EQ(result.out, "       1 file deleted.\n");
  EXPECT_FALSE(exists(dir.file("d\\x/in.bak")));

  dir.write("a\\b.bak", "");
  result = klir(dir, {"/y/v-", "a\\b.bak"});
  EXPECT_EQ(result.out, "       1 file deleted.\n");
  EXPECT_FALSE(exists(dir.file("a/b.bak")));
  EXPECT_TRUE(exists(dir.file("a\\b.bak")));
}

// Every path below `root` with its kind, mode and contents: what a run that
// changes nothing must leave exactly as it was.
std::string treeState(const std::string& root) {
  return runProgram("/bin/sh", {"-c", "cd '" + root + "' && find . -printf '%p %y %m %s\\n' | sort && "
                                      "find . -type f | sort | xargs cat"}).out;
}

// A dry run lists and counts, and changes nothing on disk: no mode, no byte,
// no directory, whatever else is asked for. It asks no question either, so it
// runs from a script without a keyboard.
TEST(KlirTest, ADryRunChangesNothingAndAsksNothing) {
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"/n/v-/r", "*.bak"}, "       2 files would be deleted.\n"},
      {{"/n/v-/r/z", "*.bak"}, "       2 files would be deleted.\n"},
      {{"/n/v-/r/z/d/s", "*"}, "       6 files would be deleted.\n"},
      {{"/n/v-/p/r", "*.bak"}, "       2 files would be deleted.\n"},
      {{"/n/v-/y/r/s", "*.bak"}, "       3 files would be deleted.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    dir.write("a.bak", "a");
    makeReadOnly(dir.write("b.bak", "b"));
    dir.write("keep.txt", "keep");
    makeReadOnly(dir.write("sub/c.bak", "c"));
    ASSERT_EQ(mkdir(dir.file("empty").c_str(), 0755), 0);
    chmod(dir.file("sub").c_str(), 0555);
    const std::string before = treeState(dir.path());
    const ProgramResult result = klir(dir, c.args);
    // The totals end the output (p lists each entry, without a question).
    EXPECT_TRUE(result.out.ends_with(c.out)) << result.out;
    EXPECT_EQ(result.out.find("(Y/N)"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(treeState(dir.path()), before);
    chmod(dir.file("sub").c_str(), 0755);
  }
}

TEST(KlirTest, ReadOnlyFilesAreSkippedUnlessOverridden) {
  TempDir dir;
  std::string protectedFile = dir.write("ro.bak", "r");
  makeReadOnly(protectedFile);
  ProgramResult result = klir(dir, {"/y", "ro.bak"});
  EXPECT_EQ(result.out, "       0 files deleted.\n");
  EXPECT_EQ(result.err, "ro.bak           is READ-ONLY, skipped.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(exists(protectedFile));
  result = klir(dir, {"/y/v-", "ro.bak"});
  EXPECT_EQ(result.out, "       0 files deleted.\n");
  EXPECT_EQ(result.err, "");
  result = klir(dir, {"/y/v-/r", "ro.bak"});
  EXPECT_EQ(result.out, "       1 file deleted.\n");
  EXPECT_FALSE(exists(protectedFile));
}

TEST(KlirTest, SubdirectoriesAndDirectoryRemoval) {
  TempDir dir;
  dir.write("t/x.bak", "");
  dir.write("t/a/x.bak", "");
  dir.write("t/a/b/x.bak", "");
  dir.write("t/a/b/keep.txt", "");
  dir.write("t/c/x.bak", "");
  ProgramResult result = klir(dir, {"/s/y/v-", "t/*.bak"});
  EXPECT_EQ(result.out, "       4 files deleted.\n");
  EXPECT_TRUE(exists(dir.file("t/a/b/keep.txt")));

  // With d, emptied directories go after their contents; one that still
  // holds something is reported on standard error and not counted.
  result = klir(dir, {"/s/y/v-/d", "t/*"});
  // keep.txt, then b, a and c, each after its contents.
  EXPECT_EQ(result.out, "       4 files deleted.\n") << result.out;
  EXPECT_FALSE(exists(dir.file("t/a")));
  EXPECT_FALSE(exists(dir.file("t/c")));

  dir.write("u/full/ro.txt", "");
  makeReadOnly(dir.file("u/full/ro.txt"));
  result = klir(dir, {"/s/y/v-/d", "u/*"});
  EXPECT_EQ(result.out, "       0 files deleted.\n");
  EXPECT_EQ(result.err, "Directory not empty \"" + shownPath("u/full") + "\"\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(exists(dir.file("u/full")));
}

// The questions name each path as the host writes it, the directory a
// specification deletes in and the entries found below it alike. Without a
// keyboard every question is answered No, and nothing goes.
TEST(KlirTest, QuestionsNameThePathsAsTheHostWritesThem) {
  TempDir dir;
  dir.write("t/a.bak", "");
  dir.write("t/sub/b.bak", "");
  ProgramResult result = klir(dir, {"/s", "t/*.bak"});
  EXPECT_EQ(result.out.rfind("\tPath     : " + shownPath("t/") + "\n\tFilespec : *.bak\n", 0), 0u) << result.out;
  EXPECT_EQ(result.status, 1);

  result = klir(dir, {"/p/s", "t/*.bak"});
  EXPECT_EQ(result.err, "klir: no keyboard to answer \"" + shownPath("t/sub/b.bak") + " (Y/N) ?\"; taken as No.\n");
  EXPECT_NE(result.out.find(" " + shownPath("t/sub/b.bak") + "      (Y/N) ? No\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(" " + shownPath("t/a.bak") + "          (Y/N) ? No\n"), std::string::npos) << result.out;
  EXPECT_TRUE(exists(dir.file("t/sub/b.bak")));
}

// What a run wrote, in a form that does not depend on the order in which
// the directory gives its entries: the name of each listing line (or the
// whole line of a message), sorted, then the totals line.
std::vector<std::string> reported(const std::string& out) {
  std::vector<std::string> lines;
  std::string totals;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = out.substr(start, end - start);
    if (line.find(" deleted.") != std::string::npos) {
      totals = line.substr(line.find_first_not_of(' '));
      continue;
    }
    // "---wa--        0 12/17/26 13:00:38 t4/a.txt        ": the path.
    if (line.size() > 35 && line[16] == ' ' && line[7] == ' ') {
      line = line.substr(35);
      line.erase(line.find_last_not_of(' ') + 1);
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  lines.push_back(totals);
  return lines;
}

TEST(KlirTest, ReportsWhatItDidWithDirectoriesDotsAndNoAction) {
  using Lines = std::vector<std::string>;
  // The paths as the host writes them; the entries on disk by their paths.
  const std::string a = shownPath("t4/a.txt"), b = shownPath("t4/b.txt"), empty = shownPath("t4/empty"),
                    sub = shownPath("t4/sub"), deep = shownPath("t4/sub/c.txt");
  const struct {
    std::vector<std::string> args;
    Lines reported;
    Lines gone;
  } cases[] = {
      // Without d a directory stays: neither listed nor counted.
      {{"/y", "t4/*"}, {a, b, "2 files deleted."}, {"t4/a.txt", "t4/b.txt"}},
      {{"/y/n", "t4/*"}, {a, b, "2 files would be deleted."}, {}},
      {{"/y/n", "t4/a.txt"}, {a, "1 file would be deleted."}, {}},
      {{"/y", "t4/sub"}, {sub + " is a directory: /d removes directories", "0 files deleted."}, {}},
      // "." and ".." are never listed, with d or without.
      {{"/y", "t4/.*"}, {"0 files deleted."}, {}},
      {{"/y/d", "t4/.*"}, {"0 files deleted."}, {}},
      {{"/y/d/n", "t4/*"}, {a, b, empty, sub, "4 files would be deleted."}, {}},
      {{"/y/d", "t4/*"},
       {"Directory not empty \"" + sub + "\"", a, b, empty, sub, "3 files deleted."},
       {"t4/a.txt", "t4/b.txt", "t4/empty"}},
      {{"/y/s/n", "t4/*"}, {a, b, deep, "3 files would be deleted."}, {}},
      {{"/y/s", "t4/*"}, {a, b, deep, "3 files deleted."}, {"t4/a.txt", "t4/b.txt", "t4/sub/c.txt"}},
      {{"/y/s/d", "t4/*"},
       {a, b, empty, sub, deep, "5 files deleted."},
       {"t4/a.txt", "t4/b.txt", "t4/empty", "t4/sub", "t4/sub/c.txt"}},
  };
  const Lines everything = {"t4/a.txt", "t4/b.txt", "t4/empty", "t4/sub", "t4/sub/c.txt"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TempDir dir;
    dir.write("t4/a.txt", "a");
    dir.write("t4/b.txt", "b");
    dir.write("t4/sub/c.txt", "c");
    ASSERT_EQ(mkdir(dir.file("t4/empty").c_str(), 0755), 0);
    const ProgramResult result = klir(dir, c.args);
    // Failure lines are on standard error, the rest on standard output.
    EXPECT_EQ(reported(result.err + result.out), c.reported) << result.out << result.err;
    for (const std::string& entry : everything) {
      const bool gone = std::find(c.gone.begin(), c.gone.end(), entry) != c.gone.end();
      EXPECT_EQ(exists(dir.file(entry)), !gone) << entry;
    }
  }
}

// An operand that matched only directories, without /d, did nothing that
// was asked: each is named with the hint, and the run fails, as rm does. One
// that matched a file as well did something and is not reported.
TEST(KlirTest, DirectoriesNamedWithoutDFailWithAHint) {
  const struct {
    std::vector<std::string> args;
    std::string err;
    std::string out;
    int status;
  } cases[] = {
      {{"/y", "somedir"}, "somedir is a directory: /d removes directories\n", "       0 files deleted.\n", 1},
      {{"/y/s", "sub"}, shownPath("somedir/sub") + " is a directory: /d removes directories\n",
       "       0 files deleted.\n", 1},
      {{"/y/v-", "some*"}, "", "       1 file deleted.\n", 0},
      {{"/y/v-/d", "somedir/sub"}, "", "       1 file deleted.\n", 0},
      {{"/y/n/v-", "somedir"}, "somedir is a directory: /d removes directories\n",
       "       0 files would be deleted.\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("somedir").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("somedir/sub").c_str(), 0755), 0);
    dir.write("somefile", "");
    const ProgramResult result = klir(dir, c.args);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(exists(dir.file("somedir")));
  }
}

TEST(KlirTest, OperandsOptionsAfterThemAndStandardInput) {
  TempDir dir;
  dir.write("a.bak", "");
  dir.write("b.bak", "");
  ProgramResult result = klir(dir, {"a.bak", "-", "b.bak", "-yv-"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "KLIR: Cannot operate on standard input.\n");
  EXPECT_FALSE(exists(dir.file("a.bak")));
  EXPECT_TRUE(exists(dir.file("b.bak")));

  result = klir(dir, {"nothing.*", "b.bak", "missing/x", "-yv-"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "File not found \"nothing.*\"\nPath not found \"missing/x\"\n");
  EXPECT_EQ(result.out, "       1 file deleted.\n");
}

TEST(KlirTest, AbsolutePathOperand) {
  TempDir dir;
  dir.write("abs.bak", "");
  ProgramResult result = runProgram("klir", {dir.file("*.bak"), "-yv-"});
  EXPECT_EQ(result.out, "       1 file deleted.\n");
  EXPECT_FALSE(exists(dir.file("abs.bak")));
}

TEST(KlirTest, ZeroingPutsZerosOnTheDiskBeforeTheNameGoes) {
  TempDir dir;
  std::string file = dir.write("secret.dat", "top secret contents");
  std::string otherName = dir.file("hardlink");
  ASSERT_EQ(link(file.c_str(), otherName.c_str()), 0);
  ProgramResult result = klir(dir, {"/y/z/v-", "secret.dat"});
  EXPECT_EQ(result.out, "       1 file deleted.\n");
  EXPECT_FALSE(exists(file));
  EXPECT_EQ(TempDir::read(otherName), std::string(19, '\0'));

  // With n nothing is zeroed.
  std::string kept = dir.write("kept.dat", "data");
  klir(dir, {"/y/z/n/v-", "kept.dat"});
  EXPECT_EQ(TempDir::read(kept), "data");
}

TEST(KlirTest, AFileHeldByAnotherProgramIsNeitherZeroedNorDeleted) {
  if (programsUnderWine()) GTEST_SKIP() << "a Linux program's lock binds no Windows program (share modes bind Windows programs)";
  TempDir dir;
  std::string file = dir.write("held.dat", "contents");
  FILE* holder = openShared(file.c_str(), "rb,dwr");
  ASSERT_NE(holder, nullptr);
  ProgramResult result = klir(dir, {"/y/z/v-", "held.dat"});
  fclose(holder);
  EXPECT_EQ(result.out, "       0 files deleted.\n");
  EXPECT_EQ(result.err, "Sharing violation \"held.dat\"\n");
  EXPECT_EQ(TempDir::read(file), "contents");
}

// A small file system of its own, mounted for one test (root only).
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& where) : where_(where) {
    mkdir(where.c_str(), 0755);
    mounted_ = mount("tmpfs", where.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) umount(where_.c_str());
  }
  bool mounted() const { return mounted_; }

 private:
  std::string where_;
  bool mounted_ = false;
};

// A sparse file far larger than its disk: only the data it holds is
// overwritten, its holes stay holes, and it is deleted. A second name for the
// file shows what the wipe left.
TEST(KlirTest, ASparseFileIsWipedWithoutFillingTheDisk) {
  if (programsUnderWine()) GTEST_SKIP() << "wine reports no allocated ranges of a sparse file";
  TempDir dir;
  SmallFileSystem fs(dir.file("fs"));
  if (!fs.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const std::string file = dir.write("fs/sparse.dat", "");
  constexpr off_t kSize = 100 << 20, kDataAt = 50 << 20;
  ASSERT_EQ(truncate(file.c_str(), kSize), 0);
  FILE* stream = fopen(file.c_str(), "r+");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(fseeko(stream, kDataAt, SEEK_SET), 0);
  ASSERT_EQ(fwrite("secret", 1, 6, stream), 6u);
  fclose(stream);
  ASSERT_EQ(link(file.c_str(), dir.file("fs/second").c_str()), 0);

  RunOptions options;
  options.workingDirectory = dir.file("fs");
  ProgramResult result = runProgram("klir", {"/y/z/v-", "sparse.dat"}, options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "       1 file deleted.\n");
  EXPECT_FALSE(exists(file));
  struct stat status;
  ASSERT_EQ(stat(dir.file("fs/second").c_str(), &status), 0);
  EXPECT_EQ(status.st_size, kSize);
  EXPECT_LE(status.st_blocks * 512, 64 << 10);
  const std::string kept = TempDir::read(dir.file("fs/second"));
  ASSERT_EQ(kept.size(), static_cast<size_t>(kSize));
  EXPECT_EQ(kept.substr(kDataAt, 6), std::string(6, '\0'));
}

// A file the user may not write is neither zeroed nor deleted.
TEST(KlirTest, AWipeThatCannotBeWrittenLeavesTheFile) {
  if (programsUnderWine()) GTEST_SKIP() << "wine runs programs only for the owner of its prefix";
  TempDir dir;
  const std::string file = dir.write("theirs.dat", "precious");
  RunOptions options;
  options.workingDirectory = dir.path();
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  if (!programReachableBy(65534, "klir")) GTEST_SKIP() << "the build is out of reach of nobody";
  options.userId = 65534;
  chmod(dir.path().c_str(), 0755);
  ProgramResult result = runProgram("klir", {"/y/z/v-", "theirs.dat"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "       0 files deleted.\n");
  EXPECT_EQ(result.err, "Access denied \"theirs.dat\"\n");
  EXPECT_EQ(TempDir::read(file), "precious");
}

// A file the user may write but not delete (its directory is not writable
// for them, or is a sticky directory of another user's) is not zeroed: the
// wipe would destroy the data and leave the file.
TEST(KlirTest, AWipeIsDoneOnlyWhenTheFileCanThenBeDeleted) {
  if (programsUnderWine()) GTEST_SKIP() << "wine runs programs only for the owner of its prefix";
  if (geteuid() != 0) GTEST_SKIP() << "needs a directory of another user";
  if (!programReachableBy(65534, "klir")) GTEST_SKIP() << "the build is out of reach of nobody";
  for (const mode_t directoryMode : {0755, 01777}) {
    SCOPED_TRACE(directoryMode);
    TempDir dir;
    const std::string file = dir.write("shared.dat", "precious");
    chmod(file.c_str(), 0666);
    chmod(dir.path().c_str(), directoryMode);
    RunOptions options;
    options.workingDirectory = dir.path();
    options.userId = 65534;
    const ProgramResult result = runProgram("klir", {"/y/z/v-", "shared.dat"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "       0 files deleted.\n");
    EXPECT_EQ(result.err, "Access denied \"shared.dat\"\n");
    EXPECT_EQ(TempDir::read(file), "precious");
  }
}

TEST(KlirTest, ANameThatLooksLikeADriveIsThatName) {
  // "c:x" found in a directory is that entry, never "x" on drive C:; the
  // file beside it is neither zeroed nor deleted.
  const std::vector<std::string> cases[] = {
      {"/y/z/v-", "c*"},
      {"/y/z/v-", "C:c*"},
      {"/y/s/d/z/v-", "c*"},
  };
  for (const std::vector<std::string>& args : cases) {
    // On Windows C: is a drive of the system and no name holds ':'.
    if (programsUnderWine() && args[1].rfind("C:", 0) == 0) continue;
    SCOPED_TRACE(args[0] + " " + args[1]);
    TempDir dir;
    std::string other = dir.write("x", "keep");
    dir.write("c:x", "gone");
    dir.write("c:d/c:y", "gone");
    ProgramResult result = klir(dir, args);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(exists(dir.file("c:x")));
    EXPECT_EQ(exists(dir.file("c:d")), args[0] != "/y/s/d/z/v-");
    EXPECT_EQ(TempDir::read(other), "keep");
  }
}

// A checksum-like listing of a tree: every path with its contents.
std::string treeListing(const std::string& root) {
  ProgramResult result = runProgram("/bin/sh", {"-c", "cd '" + root + "' && find . | sort && cat $(find . -type f | sort)"});
  return result.out;
}

TEST(KlirTest, NeverActsThroughSymbolicLinks) {
  if (programsUnderWine()) GTEST_SKIP() << "wine shows a Linux symbolic link as what it points to, not as a reparse point";
  TempDir dir;
  TempDir outside;
  outside.write("victim.txt", "precious");
  outside.write("deep/victim.bak", "precious too");
  const std::string before = treeListing(outside.path());

  dir.write("tree/own.bak", "mine");
  ASSERT_EQ(symlink(outside.path().c_str(), dir.file("tree/linkdir").c_str()), 0);
  ASSERT_EQ(symlink(outside.file("victim.txt").c_str(), dir.file("tree/link.bak").c_str()), 0);
  ProgramResult result = klir(dir, {"/s/y/z/d/v-", "tree/*"});
  EXPECT_EQ(result.status, 0);
  // own.bak, the two links as themselves.
  EXPECT_EQ(result.out, "       3 files deleted.\n");
  EXPECT_FALSE(exists(dir.file("tree/linkdir")));
  EXPECT_FALSE(exists(dir.file("tree/link.bak")));
  EXPECT_EQ(treeListing(outside.path()), before);
}

// ---------------------------------------------------------------- questions at the terminal

struct Session {
  TempDir dir;
  PtyDriver pty;
  bool start(const std::vector<std::string>& args) {
    PtyOptions options;
    options.workingDirectory = dir.path();
    options.environment["LC_ALL"] = "C";
    return pty.start("klir", args, options);
  }
};

TEST(KlirTest, ConfirmationPerSpecification) {
  struct Answer {
    std::string keys;
    bool deleted;
  };
  for (const Answer& answer : {Answer{"y", true}, Answer{"Y", true}, Answer{"n", false},
                               Answer{"N", false}, Answer{"x5\ry", true}}) {
    SCOPED_TRACE(answer.keys);
    Session session;
    session.dir.write("a.bak", "");
    ASSERT_TRUE(session.start({"/s/z/d/r/v-", "a.bak"})) << session.pty.error();
    ASSERT_TRUE(session.pty.waitFor(
        "\tPath     : \r\n\tFilespec : a.bak\r\n"
        "WARNING! Files in subdirectories will be deleted.\r\n"
        "WARNING! Files will be unrecoverable (cleared to zero).\r\n"
        "WARNING! Empty directories will be removed.\r\n"
        "WARNING! Read-only files will be deleted also.\r\n"
        "Is this what you wish to delete (Y/N) ? "))
        << session.pty.output();
    ASSERT_TRUE(session.pty.type(answer.keys));
    ASSERT_TRUE(session.pty.waitFor(answer.deleted ? "Yes\r\n       1 file deleted.\r\n"
                                                   : "No\r\n       0 files deleted.\r\n"))
        << session.pty.output();
    EXPECT_EQ(session.pty.waitExit(), 0);
    EXPECT_EQ(exists(session.dir.file("a.bak")), !answer.deleted);
    // Other keys beep (under wine the system's Beep sounds, not the terminal).
    if (answer.keys.size() > 1 && !programsUnderWine()) {
      EXPECT_NE(session.pty.output().find('\a'), std::string::npos);
    }
  }
}

TEST(KlirTest, PromptPerEntry) {
  Session session;
  session.dir.write("a.bak", "");
  session.dir.write("b.bak", "");
  std::string protectedFile = session.dir.write("c.bak", "");
  makeReadOnly(protectedFile);
  ASSERT_TRUE(session.start({"/p/r", "?.bak"})) << session.pty.error();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(session.pty.waitFor(" (Y/N) ? ")) << session.pty.output();
    // The entry asked about ends the output: yes to a.bak only.
    const std::string& shown = session.pty.output();
    std::string line = shown.substr(shown.rfind('\n') + 1);
    ASSERT_TRUE(session.pty.type(line.find("a.bak") != std::string::npos ? "y" : "n"));
  }
  ASSERT_TRUE(session.pty.waitFor("       1 file deleted.\r\n")) << session.pty.output();
  EXPECT_EQ(session.pty.waitExit(), 0);
  // Answered No, the read-only file has already been made writable.
  EXPECT_TRUE(writable(protectedFile));
  int remaining = exists(session.dir.file("a.bak")) + exists(session.dir.file("b.bak")) +
                  exists(protectedFile);
  EXPECT_EQ(remaining, 2);
}

// Wine shows a symbolic link to a Windows program as what it leads to, so
// these races are the Linux host's.
constexpr char kLinksUnseenUnderWine[] = "wine shows a symbolic link as the file it leads to";

TEST(KlirTest, ANameSwappedForALinkWhileAskedAboutIsNotFollowed) {
  if (programsUnderWine()) GTEST_SKIP() << kLinksUnseenUnderWine;
  Session session;
  TempDir outside;
  outside.write("f.bak", "precious");
  outside.write("g.bak", "precious too");
  const std::string before = treeListing(outside.path());
  session.dir.write("t/sub/f.bak", "mine");
  session.dir.write("t/g.bak", "mine");
  ASSERT_TRUE(session.start({"/p/s/z", "t/*.bak"})) << session.pty.error();

  // Asked about t/sub/f.bak, the directory sub moves away and a link to the
  // outside tree takes its name; asked about t/g.bak, the file becomes a link
  // to the outside file.
  ASSERT_TRUE(session.pty.waitFor("t/sub/f.bak      (Y/N) ? ")) << session.pty.output();
  ASSERT_EQ(rename(session.dir.file("t/sub").c_str(), session.dir.file("moved").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), session.dir.file("t/sub").c_str()), 0);
  ASSERT_TRUE(session.pty.type("y"));
  // The file asked about is the one found, in the directory found, wherever
  // that directory now is; the link's target is not reached.
  ASSERT_TRUE(session.pty.waitFor("Yes\r\n")) << session.pty.output();

  ASSERT_TRUE(session.pty.waitFor("t/g.bak          (Y/N) ? ")) << session.pty.output();
  ASSERT_EQ(unlink(session.dir.file("t/g.bak").c_str()), 0);
  ASSERT_EQ(symlink(outside.file("g.bak").c_str(), session.dir.file("t/g.bak").c_str()), 0);
  ASSERT_TRUE(session.pty.type("y"));
  // The link goes as itself, its target neither zeroed nor deleted.
  ASSERT_TRUE(session.pty.waitFor("Yes\r\n       2 files deleted.\r\n")) << session.pty.output();
  EXPECT_EQ(session.pty.waitExit(), 0);
  EXPECT_FALSE(exists(session.dir.file("t/g.bak")));
  EXPECT_FALSE(exists(session.dir.file("moved/f.bak")));
  EXPECT_EQ(treeListing(outside.path()), before);
}

TEST(KlirTest, AReadOnlyFileBehindALinkSwappedInIsNotMadeWritable) {
  if (programsUnderWine()) GTEST_SKIP() << kLinksUnseenUnderWine;
  Session session;
  TempDir outside;
  makeReadOnly(outside.write("f.bak", "precious"));
  makeReadOnly(outside.write("g.bak", "precious"));
  makeReadOnly(session.dir.write("t/sub/f.bak", "mine"));
  makeReadOnly(session.dir.write("t/sub/g.bak", "mine"));
  ASSERT_TRUE(session.start({"/p/s/r", "t/*.bak"})) << session.pty.error();

  // Asked about the first entry of sub, sub becomes a link to the outside
  // tree: the second entry is still made writable and deleted where the
  // search found it, and the outside file behind the link keeps its mode.
  ASSERT_TRUE(session.pty.waitFor(" (Y/N) ? ")) << session.pty.output();
  ASSERT_EQ(rename(session.dir.file("t/sub").c_str(), session.dir.file("moved").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), session.dir.file("t/sub").c_str()), 0);
  ASSERT_TRUE(session.pty.type("y"));
  ASSERT_TRUE(session.pty.waitFor(" (Y/N) ? ")) << session.pty.output();
  ASSERT_TRUE(session.pty.type("y"));
  EXPECT_TRUE(session.pty.waitFor("Yes\r\n       2 files deleted.\r\n")) << session.pty.output();
  EXPECT_EQ(session.pty.waitExit(), 0);
  EXPECT_FALSE(exists(session.dir.file("moved/f.bak")));
  EXPECT_FALSE(exists(session.dir.file("moved/g.bak")));
  EXPECT_FALSE(writable(outside.file("f.bak")));
  EXPECT_FALSE(writable(outside.file("g.bak")));
}

}  // namespace

namespace {

TEST(KlirTest, NamesCannotDriveTheTerminal) {
  const std::string name = "a\x1b]0;owned\x07.bak";
  Session session;
  session.dir.write(name, "");
  ASSERT_TRUE(session.start({"/y/n", "a*.bak"})) << session.pty.error();
  ASSERT_TRUE(session.pty.waitFor("1 file would be deleted.")) << session.pty.output();
  EXPECT_NE(session.pty.output().find("a?]0;owned?.bak"), std::string::npos) << session.pty.output();
  EXPECT_EQ(session.pty.output().find('\x1b'), std::string::npos);

  // Written to a pipe, the name keeps its bytes.
  ProgramResult result = klir(session.dir, {"/y/n", "a*.bak"});
  EXPECT_NE(result.out.find(name), std::string::npos);
}

// An option error shows the argument as names are shown: a typed escape
// sequence reaches the terminal as '?', never as a control.
TEST(KlirTest, OptionErrorsCannotDriveTheTerminal) {
  Session session;
  ASSERT_TRUE(session.start({"/\x1b[2Jx\x9b", "a.bak"})) << session.pty.error();
  EXPECT_EQ(session.pty.waitExit(), 1);
  EXPECT_NE(session.pty.output().find("Unrecognised option '?' in \"/?[2Jx?\"."), std::string::npos)
      << session.pty.output();
  EXPECT_EQ(session.pty.output().find('\x1b'), std::string::npos);
}

TEST(KlirTest, TerminalRepliesDoNotAnswerTheQuestion) {
  // A console asks its terminal nothing; wine's passes what comes as keys.
  if (programsUnderWine()) GTEST_SKIP() << "wine's console types a terminal's replies as keys";
  Session session;
  session.dir.write("a.bak", "");
  ASSERT_TRUE(session.start({"a.bak"})) << session.pty.error();
  ASSERT_TRUE(session.pty.waitFor("(Y/N) ? ")) << session.pty.output();
  // A cursor position report and device attributes, as a terminal answers
  // on its own, then the user's key.
  ASSERT_TRUE(session.pty.type("\x1b[12;1R\x1b[?62;22cy"));
  ASSERT_TRUE(session.pty.waitFor("Yes\r\n")) << session.pty.output();
  EXPECT_EQ(session.pty.waitExit(), 0);
  EXPECT_FALSE(exists(session.dir.file("a.bak")));
}

}  // namespace

namespace {

TEST(KlirTest, ZeroingNeverOpensADeviceOrPipe) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0);
  // Opening a FIFO for writing alone would wait for a reader or act on it.
  ProgramResult result = klir(dir, {"/y/z/v-/a+s", "pipe"});
  EXPECT_EQ(result.out, "       0 files deleted.\n");
  EXPECT_EQ(result.err, "Access denied \"pipe\"\n");
  EXPECT_TRUE(exists(dir.file("pipe")));
}

}  // namespace
