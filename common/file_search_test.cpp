#include "file_search.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <strings.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "exit_status.h"
#include "search_form.h"
#include "testing/program_runner.h"

namespace {

TEST(FileSpecTest, SplitsIntoDriveDirectoryAndName) {
  struct Case {
    const char* operand;
    const char* drive;
    const char* directory;
    const char* name;
    uint16_t flags;
  } cases[] = {
      {"A:\\tmp\\*.bak", "A:", "\\tmp\\", "*.bak", 1 | 2 | 4 | 8},
      {"A:x", "A:", "", "x", 1 | 4},
      {"a/b\\c", "", "a/b\\", "c", 2 | 4},
      {"dir\\", "", "dir\\", "", 2},
      {"", "", "", "", 0},
      {"/tmp/x[ab]", "", "/tmp/", "x[ab]", 2 | 4 | 8},
      {"{a,b}", "", "", "{a,b}", 4 | 8},
      {"c:", "c:", "", "", 1},
      // Only a letter and ':' at the start is a drive; any other ':' belongs
      // to a host name.
      {".\\c:x", "", ".\\", "c:x", 2 | 4},
      {"sub/d:*", "", "sub/", "d:*", 2 | 4 | 8},
      {"ab:x", "", "", "ab:x", 4},
      {"?:x", "", "", "?:x", 4 | 8},
  };
  for (const auto& c : cases) {
    const FileSpec spec(c.operand);
    EXPECT_EQ(spec.drive, c.drive) << c.operand;
    EXPECT_EQ(spec.directory, c.directory) << c.operand;
    EXPECT_EQ(spec.name, c.name) << c.operand;
    EXPECT_EQ(spec.flags, c.flags) << c.operand;
    EXPECT_EQ(spec.fullName(), c.operand);
  }
}

TEST(AttributeListTest, ReadsSignsAndLetters) {
  struct Case {
    const char* list;
    char switchChar;
    int stop;  // where reading stopped, -1 for a bad character
    char bad;
    AttributeMask mask;
  } cases[] = {
      {"", '/', 0, 0, {0x37, 0, 0}},
      {"/s", '/', 0, 0, {0, 0, 0}},
      {"+h+S-r", '/', 6, 0, {0x06, 0x01, 0}},
      {"dA", '/', 2, 0, {0, 0, 0x30}},
      {"+n-v", '/', 4, 0, {0x80, 0x08, 0}},
      {"+h/s", '/', 2, 0, {0x02, 0, 0}},
      // With '-' as switch character a '-' before an attribute letter is the
      // list's sign; before anything else it ends the list.
      {"+h-r", '-', 4, 0, {0x02, 0x01, 0}},
      {"-r-d", '-', 4, 0, {0, 0x11, 0}},
      {"+h-y", '-', 2, 0, {0x02, 0, 0}},
      {"+h-", '-', 2, 0, {0x02, 0, 0}},
      {"r-+h", '-', 1, 0, {0, 0, 0x01}},
      {"+x", '/', -1, 'x', {}},
      {"r+", '/', -1, '\0', {}},
      {"+/", '/', -1, '/', {}},
      {"h!", '-', -1, '!', {}},
  };
  for (const auto& c : cases) {
    AttributeMask mask;
    char bad = '?';
    const char* stop = readAttributeList(c.list, c.switchChar, mask, &bad);
    if (c.stop < 0) {
      EXPECT_EQ(stop, nullptr) << c.list;
      EXPECT_EQ(bad, c.bad) << c.list;
      continue;
    }
    EXPECT_EQ(stop, c.list + c.stop) << c.list;
    EXPECT_EQ(mask.include, c.mask.include) << c.list;
    EXPECT_EQ(mask.exclude, c.mask.exclude) << c.list;
    EXPECT_EQ(mask.require, c.mask.require) << c.list;
  }
}

// Records every call of the per-entry operation.
class RecordingSearch : public FileSearch {
 public:
  using FileSearch::FileSearch;

  int16_t processEntry(const char* prefixText, const char* subdirectory, const char* fullPath, int width,
                       const FindEntry& entry) override {
    EXPECT_EQ(prefixText, prefix);
    const std::string lead = prefix + subdirectory;
    EXPECT_EQ(strncasecmp(fullPath, lead.c_str(), lead.size()), 0) << fullPath;
    paths.push_back(fullPath);
    subdirectories.push_back(subdirectory);
    names.push_back(entry.name);
    widths.push_back(width);
    attributes.push_back(entry.attributes);
    return answer;
  }

  std::vector<std::string> paths;
  std::vector<std::string> subdirectories;
  std::vector<std::string> names;
  std::vector<int> widths;
  std::vector<uint16_t> attributes;
  int16_t answer = 1;
};

// root: a.bak, b.txt, .h.bak, UPPER.BAK, locked.bak (read-only), pipe.bak
// (FIFO), link.bak -> sub, sub/c.bak, sub/deep/d.bak, .hid/e.bak, empty/
class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.bak", "b.txt", ".h.bak", "UPPER.BAK", "locked.bak", "sub/c.bak",
                             "sub/deep/d.bak", ".hid/e.bak"}) {
      tree.write(name, "x");
    }
    chmod(tree.file("locked.bak").c_str(), 0444);
    mkfifo(tree.file("pipe.bak").c_str(), 0644);
    symlink("sub", tree.file("link.bak").c_str());
    mkdir(tree.file("empty").c_str(), 0755);
    root = tree.path() + "/";
  }

  // Runs a search over `operand` and returns its result; the search stays
  // for inspection.
  int run(const std::string& operand, int16_t recursive, uint16_t include, uint16_t exclude = 0,
          uint16_t require = 0) {
    search = std::make_unique<RecordingSearch>(FileSpec(operand.c_str()), recursive, 0);
    search->mask = {include, exclude, require};
    return search->search();
  }

  std::vector<std::string> relativePaths() const {
    std::vector<std::string> relative;
    for (const std::string& path : search->paths) relative.push_back(path.substr(root.size()));
    std::sort(relative.begin(), relative.end());
    return relative;
  }

  TempDir tree;
  std::string root;
  std::unique_ptr<RecordingSearch> search;
};

using Paths = std::vector<std::string>;

TEST_F(FileSearchTest, OneDirectory) {
  EXPECT_EQ(run(root + "*.bak", 0, 0), 1);
  // The link is an entry of its own, not the directory it points at.
  EXPECT_EQ(relativePaths(), (Paths{"UPPER.BAK", "a.bak", "link.bak", "locked.bak"}));
  EXPECT_EQ(search->matched, 4u);
  EXPECT_EQ(search->processed, 4u);
  EXPECT_EQ(search->scanned, 4u);  // the search form already kept the rest away

  EXPECT_EQ(run(root + "*.bak", 0, 0x02 | 0x04), 1);
  EXPECT_EQ(relativePaths(), (Paths{".h.bak", "UPPER.BAK", "a.bak", "link.bak", "locked.bak", "pipe.bak"}));
  for (size_t k = 0; k < search->names.size(); ++k) {
    if (search->names[k] == "pipe.bak") {
      EXPECT_EQ(search->attributes[k], 0x24);
    }
  }
}

TEST_F(FileSearchTest, DescendsFirstAndJoinsWithSlashes) {
  EXPECT_EQ(run(root + "*.bak", 1, 0), 1);
  const Paths expectedOrder = {root + "sub/deep/d.bak", root + "sub/c.bak"};
  ASSERT_GE(search->paths.size(), 2u);
  EXPECT_EQ(Paths(search->paths.begin(), search->paths.begin() + 2), expectedOrder);
  EXPECT_EQ(relativePaths(),
            (Paths{"UPPER.BAK", "a.bak", "link.bak", "locked.bak", "sub/c.bak", "sub/deep/d.bak"}));

  // Hidden directories are entered only when hidden entries are included.
  EXPECT_EQ(run(root + "*.bak", 1, 0x02), 1);
  EXPECT_EQ(relativePaths(), (Paths{".h.bak", ".hid/e.bak", "UPPER.BAK", "a.bak", "link.bak", "locked.bak",
                                    "sub/c.bak", "sub/deep/d.bak"}));

  // A directory with a match only deep down still gives 1.
  EXPECT_EQ(run(root + "d.*", 1, 0), 1);
  EXPECT_EQ(relativePaths(), (Paths{"sub/deep/d.bak"}));
  EXPECT_EQ(run(root + "sub/", 1, 0), 0);  // an empty name part matches nothing, at any level
  EXPECT_EQ(currentError(), kErrorNoMoreFiles);
}

TEST_F(FileSearchTest, DotEntriesOnlyWithoutRecursion) {
  EXPECT_EQ(run(root + "empty/*", 0, 0x10), 1);
  EXPECT_EQ(search->names, (Paths{".", ".."}));
  EXPECT_EQ(search->scanned, 2u);
  EXPECT_EQ(run(root + "empty/*", 1, 0x10), 0);
  EXPECT_EQ(search->scanned, 2u);  // scanned, never handed on
  EXPECT_EQ(search->matched, 0u);
  EXPECT_EQ(currentError(), kErrorNoMoreFiles);
}

TEST_F(FileSearchTest, FiltersAndCounters) {
  EXPECT_EQ(run(root + "*.bak", 0, 0, 0, 0x01), 1);  // read-only required
  EXPECT_EQ(relativePaths(), (Paths{"locked.bak"}));
  EXPECT_EQ(run(root + "*.bak", 0, 0, 0x01), 1);  // read-only excluded
  EXPECT_EQ(relativePaths(), (Paths{"UPPER.BAK", "a.bak", "link.bak"}));
  EXPECT_EQ(run(root + "*.bak", 0, 0, 0x20), 0);  // every file has the archive bit
  EXPECT_EQ(search->scanned, 4u);
  EXPECT_EQ(currentError(), kErrorNoMoreFiles);

  search = std::make_unique<RecordingSearch>(FileSpec((root + "[ab].*").c_str()), 0, 0);
  search->answer = -1;  // any nonzero answer counts as processed
  EXPECT_EQ(search->search(), 1);
  EXPECT_EQ(search->processed, 2u);
  search->answer = 0;
  EXPECT_EQ(search->search(), 1);
  EXPECT_EQ(search->matched, 4u);  // counters add up over calls
  EXPECT_EQ(search->processed, 2u);
}

TEST_F(FileSearchTest, CountersGoOnPastFourBillion) {
  const uint64_t start = UINT32_MAX;
  search = std::make_unique<RecordingSearch>(FileSpec((root + "[ab].*").c_str()), 0, 0);
  search->scanned = search->matched = search->processed = start;
  EXPECT_EQ(search->search(), 1);
  EXPECT_EQ(search->scanned, start + 2);
  EXPECT_EQ(search->matched, start + 2);
  EXPECT_EQ(search->processed, start + 2);
  search->answer = 0;
  EXPECT_EQ(search->search(), 1);
  EXPECT_EQ(search->matched, start + 4);
  EXPECT_EQ(search->processed, start + 2);
}

TEST_F(FileSearchTest, NothingFoundLeavesTheReason) {
  EXPECT_EQ(run(root + "*.zip", 1, 0), 0);
  EXPECT_EQ(currentError(), kErrorFileNotFound);
  EXPECT_EQ(run(root + "missing/*.bak", 0, 0), 0);
  EXPECT_EQ(currentError(), kErrorPathNotFound);
}

TEST_F(FileSearchTest, WidthIsTheNextMultipleOfSixteen) {
  tree.write("x.bak", "");
  tree.write("0123456789a.bak", "");  // "A:\" and this: 18 characters
  tree.write("0123456789.bak", "");   // 16 characters
  setenv("BRINDLE_DRIVE_A", tree.path().c_str(), 1);
  const struct {
    const char* operand;
    int width;
  } cases[] = {{"A:\\x.bak", 16}, {"A:\\0123456789.bak", 32}, {"A:\\0123456789a.bak", 32}};
  for (const auto& c : cases) {
    RecordingSearch one(FileSpec(c.operand), 0, 0);
    EXPECT_EQ(one.search(), 1) << c.operand;
    EXPECT_EQ(one.paths, Paths{c.operand});
    EXPECT_EQ(one.widths, std::vector<int>{c.width}) << c.operand;
  }
  unsetenv("BRINDLE_DRIVE_A");
}

TEST_F(FileSearchTest, LowerCaseNamesKeepTheirHostPaths) {
  RecordingSearch lower(FileSpec((root + "upper.*").c_str()), 0, 1);
  EXPECT_EQ(lower.search(), 1);
  EXPECT_EQ(lower.names, Paths{"upper.bak"});
  EXPECT_EQ(lower.paths, Paths{root + "UPPER.BAK"});

  // Directories are entered by their own names and reported lower-cased.
  tree.write("Sub/Deep/Note.BAK", "");
  RecordingSearch deep(FileSpec((root + "note.*").c_str()), 1, 1);
  EXPECT_EQ(deep.search(), 1);
  EXPECT_EQ(deep.subdirectories, Paths{"sub/deep/"});
  EXPECT_EQ(deep.names, Paths{"note.bak"});
  EXPECT_EQ(deep.paths, Paths{root + "Sub/Deep/Note.BAK"});
}

// A name in the current directory that looks like a drive must not turn into
// that drive: a directory "c:" is not the root.
TEST_F(FileSearchTest, DriveLikeNamesStayInTheirDirectory) {
  tree.write("inner/c:/x.bak", "");
  tree.write("inner/c:y.bak", "");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(tree.file("inner").c_str()), 0);
  RecordingSearch drives(FileSpec("*.bak"), 1, 0);
  const int result = drives.search();
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(result, 1);
  std::sort(drives.paths.begin(), drives.paths.end());
  EXPECT_EQ(drives.paths, (Paths{"./c:/x.bak", "./c:y.bak"}));

  // Such a name can be typed as it was shown, and reached below a directory:
  // only a letter and ':' at the start of an operand is a drive.
  const struct {
    const char* operand;
    const char* path;
  } named[] = {
      {".\\c:y.*", ".\\c:y.bak"},
      {"./c:y.bak", "./c:y.bak"},
      {".\\c:\\x.*", ".\\c:\\x.bak"},
      {"../inner/c:*", "../inner/c:y.bak"},
  };
  ASSERT_EQ(chdir(tree.file("inner").c_str()), 0);
  for (const auto& c : named) {
    RecordingSearch one(FileSpec(c.operand), 0, 0);
    EXPECT_EQ(one.search(), 1) << c.operand;
    EXPECT_EQ(one.paths, Paths{c.path}) << c.operand;
  }
  ASSERT_EQ(chdir(saved), 0);
}

// A backslash in a name found is part of the name: the entry is reported as
// it is, beside the file b.bak inside the directory sub2, and a directory
// with one in its name is searched like any other.
TEST_F(FileSearchTest, NamesWithBackslashesAreFoundAsTheyAre) {
  tree.write("sub2/b.bak", "");
  tree.write("sub2\\b.bak", "");
  tree.write("odd\\dir/f.bak", "");
  EXPECT_EQ(run(root + "*.bak", 1, 0), 1);
  EXPECT_EQ(relativePaths(), (Paths{"UPPER.BAK", "a.bak", "link.bak", "locked.bak", "odd\\dir/f.bak",
                                    "sub/c.bak", "sub/deep/d.bak", "sub2/b.bak", "sub2\\b.bak"}));
  EXPECT_EQ(run(root + "sub2\\b.bak", 0, 0), 1);  // the operand alone splits at it
  EXPECT_EQ(relativePaths(), Paths{"sub2\\b.bak"});
  EXPECT_EQ(search->names, std::vector<std::string>{"b.bak"});
}

// A chain of `levels` directories below `root`, each named `name` and each
// holding the file f.bak, made through descriptors so that the path may pass
// PATH_MAX. Returns the length of the deepest file's path below `root`.
size_t makeDeepTree(const std::string& root, int levels, const std::string& name) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  size_t length = 0;
  for (int level = 0; level < levels && fd >= 0; ++level) {
    if (mkdirat(fd, name.c_str(), 0755) != 0) break;
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    if (fd >= 0) close(openat(fd, "f.bak", O_WRONLY | O_CREAT, 0644));
    length += name.size() + 1;
  }
  if (fd >= 0) close(fd);
  return length + strlen("f.bak");
}

// Removes everything below `fd`, at any depth, through descriptors (the
// test directory's own cleanup works by path and stops at PATH_MAX).
void removeBelow(int fd) {
  std::vector<std::string> directories;
  DIR* stream = fdopendir(dup(fd));
  if (stream == nullptr) return;
  while (const dirent* found = readdir(stream)) {
    if (isDotOrDotDot(found->d_name)) continue;
    if (unlinkat(fd, found->d_name, 0) != 0) directories.push_back(found->d_name);
  }
  closedir(stream);
  for (const std::string& name : directories) {
    const int inner = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (inner < 0) continue;
    removeBelow(inner);
    close(inner);
    unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
}

// Trees beyond PATH_MAX in length and beyond the directories a walk holds
// open at once: every entry is reached, listed and deleted.
class DeepTreeTest : public ::testing::TestWithParam<std::pair<int, size_t>> {
 protected:
  void TearDown() override {
    const int fd = open(tree.path().c_str(), O_RDONLY | O_DIRECTORY);
    removeBelow(fd);
    close(fd);
  }
  TempDir tree;
};

TEST_P(DeepTreeTest, EveryEntryIsReached) {
  const auto [levels, nameLength] = GetParam();
  const size_t deepest = makeDeepTree(tree.path(), levels, std::string(nameLength, 'n'));
  SCOPED_TRACE("levels " + std::to_string(levels) + ", deepest path " + std::to_string(deepest));

  RecordingSearch search(FileSpec((tree.path() + "/*.bak").c_str()), 1, 0);
  EXPECT_EQ(search.search(), 1);
  EXPECT_EQ(search.matched, static_cast<uint64_t>(levels));
  ASSERT_FALSE(search.paths.empty());
  EXPECT_EQ(search.paths.front().size(), tree.path().size() + 1 + deepest);  // deepest first

  RunOptions options;
  options.workingDirectory = tree.path();
  const ProgramResult listed = runProgram("vult", {"/s", "/n", "/b", "*.bak"}, options);
  EXPECT_EQ(listed.err, "");
  int listedFiles = 0;
  for (size_t at = listed.out.find("f.bak\n"); at != std::string::npos; at = listed.out.find("f.bak\n", at + 1)) {
    ++listedFiles;
  }
  EXPECT_EQ(listedFiles, levels);
  EXPECT_NE(listed.out.find(std::string(nameLength, 'n') + "/f.bak"), std::string::npos);

  const ProgramResult deleted = runProgram("klir", {"/s", "/y", "/d", "/v-", "*"}, options);
  EXPECT_EQ(deleted.err, "");
  EXPECT_EQ(deleted.status, 0);
  const int fd = open(tree.path().c_str(), O_RDONLY | O_DIRECTORY);
  DIR* stream = fdopendir(fd);
  ASSERT_NE(stream, nullptr);
  int left = 0;
  while (const dirent* found = readdir(stream)) left += isDotOrDotDot(found->d_name) ? 0 : 1;
  closedir(stream);
  EXPECT_EQ(left, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepTreeTest,
                         ::testing::Values(std::make_pair(24, size_t{250}),  // long names past PATH_MAX
                                           std::make_pair(300, size_t{1}),   // deeper than the directories held
                                           std::make_pair(150, size_t{30})));  // both

// Far below the directories held open, the walk comes back up through "..":
// a part of the tree moved away meanwhile is not taken for the directory
// that was left, and the search gives up rather than go on elsewhere.
TEST_F(DeepTreeTest, ATreeMovedAwayBelowTheHeldDirectoriesEndsTheSearch) {
  makeDeepTree(tree.path(), 300, "n");
  std::string level100 = tree.path();
  for (int level = 0; level < 100; ++level) level100 += "/n";
  class MovingSearch : public RecordingSearch {
   public:
    using RecordingSearch::RecordingSearch;
    int16_t processEntry(const char* prefixText, const char* subdirectory, const char* fullPath, int width,
                         const FindEntry& entry) override {
      if (paths.empty()) moved = rename(from.c_str(), to.c_str()) == 0;
      return RecordingSearch::processEntry(prefixText, subdirectory, fullPath, width, entry);
    }
    std::string from, to;
    bool moved = false;
  };
  const ProgramResult result = runInChild([&] {
    MovingSearch search(FileSpec((tree.path() + "/*.bak").c_str()), 1, 0);
    search.from = level100;
    search.to = tree.file("moved");
    const int found = search.search();
    printf("%d %d %zu %d", search.moved ? 1 : 0, found, search.paths.size(), failureNoted() ? 1 : 0);
    return 0;
  });
  // The 201 files from level 100 down are found; then leaving level 100
  // finds the tree's top above it, not level 99.
  EXPECT_EQ(result.out, "1 -1 201 1");
  std::string level99 = tree.path();
  for (int level = 0; level < 99; ++level) level99 += "/n";
  EXPECT_EQ(result.err, "Path not found \"" + level99 + "\"\n");
}

// A directory that cannot be opened, read or entered is named on standard
// error with the reason, the run fails, and the rest of the tree is searched.
TEST(UnreadableDirectoryTest, IsNamedWithTheReasonAndTheRunFails) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  TempDir tree;
  chmod(tree.path().c_str(), 0755);
  tree.write("a/one.bak", "");
  tree.write("a/locked/hidden.bak", "");
  tree.write("z.bak", "");
  const std::string root = tree.path() + "/";
  const struct {
    mode_t mode;
    const char* why;
  } cases[] = {{0000, "no access"}, {0444, "names readable, entries not"}, {0111, "enterable, not readable"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (const char* dir : {"", "a", "a/locked"}) chmod(tree.file(dir).c_str(), 0755);
    chmod(tree.file("a/locked").c_str(), c.mode);
    std::vector<std::string> paths;
    const ProgramResult result = runInChild([&] {
      if (setgid(65534) != 0 || setuid(65534) != 0) return 99;
      RecordingSearch search(FileSpec((root + "*.bak").c_str()), 1, 0);
      if (search.search() != 1) return 98;
      for (const std::string& path : search.paths) printf("%s\n", path.c_str());
      return failureNoted() ? 1 : 0;
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Access denied \"" + root + "a/locked\"\n");
    EXPECT_EQ(result.out, root + "a/one.bak\n" + root + "z.bak\n");
  }
  chmod(tree.file("a/locked").c_str(), 0755);
}

// The programs as an ordinary user meets them: the directory that cannot be
// searched is named, the rest is listed or deleted, and the run ends with 1.
TEST(UnreadableDirectoryTest, ProgramsNameItAndEndWithStatusOne) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  for (const char* program : {"vult", "klir"}) {
    if (!programReachableBy(65534, program)) GTEST_SKIP() << "the build is out of reach of nobody";
  }
  const struct {
    const char* program;
    std::vector<std::string> args;
    const char* shown;  // on standard output
  } cases[] = {
      {"vult", {"/s", "/b", "/n", "*.bak"}, "a/one.bak\n"},
      {"klir", {"/s", "/y", "/v+", "*.bak"}, " a/one.bak"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    TempDir tree;
    chmod(tree.path().c_str(), 0777);
    tree.write("a/one.bak", "");
    tree.write("a/locked/hidden.bak", "");
    for (const char* dir : {"a", "a/locked"}) chmod(tree.file(dir).c_str(), 0777);
    chmod(tree.file("a/locked").c_str(), 0);
    RunOptions options;
    options.workingDirectory = tree.path();
    options.environment = {{"LC_ALL", "C"}};
    options.userId = 65534;
    const ProgramResult result = runProgram(c.program, c.args, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Access denied \"a/locked\"\n");
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
    chmod(tree.file("a/locked").c_str(), 0755);
    EXPECT_TRUE(access(tree.file("a/locked/hidden.bak").c_str(), F_OK) == 0);
  }
}

// Every path a program shows for a found entry can be pasted into a shell:
// '/' joins the directories below the operand, at every depth, while
// the part typed stays as typed.
TEST(ShownPathTest, DirectoriesAreJoinedWithSlashes) {
  TempDir tree;
  for (const char* file : {"top.txt", "a/one.txt", "a/b/two.txt", "a/b/c/three.txt"}) tree.write(file, "x\n");
  ASSERT_EQ(mkfifo(tree.file("a/b/c/pipe.txt").c_str(), 0644), 0);
  RunOptions options;
  options.workingDirectory = tree.path();
  options.environment = {{"LC_ALL", "C"}};
  const struct {
    const char* program;
    std::vector<std::string> args;
    std::vector<std::string> shown;
  } cases[] = {
      {"vult", {"/s", "/b", "/n", "*.txt"}, {"a/b/c/three.txt\n", "a/b/two.txt\n", "a/one.txt\n", "top.txt\n"}},
      {"vult", {"/s", "/b", "/n", "a\\*.txt"}, {"a\\b/c/three.txt\n", "a\\b/two.txt\n", "a\\one.txt\n"}},
      {"klir", {"/s", "/y", "/n", "/v+", "*.txt"}, {" a/b/c/three.txt", " a/b/two.txt", " a/one.txt", " top.txt"}},
      {"klir", {"/s", "/y", "/n", "/v+", "./a/*.txt"}, {" ./a/b/c/three.txt", " ./a/b/two.txt", " ./a/one.txt"}},
      {"glimmera", {"/s", "/a", "pipe.txt"}, {"\"a/b/c/pipe.txt\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args.back());
    const ProgramResult result = runProgram(c.program, c.args, options);
    // Failure lines (GLIMMERA's refusal of the FIFO) are on standard error.
    const std::string shown = result.out + result.err;
    for (const std::string& path : c.shown) EXPECT_NE(shown.find(path), std::string::npos) << shown;
  }
}

}  // namespace
