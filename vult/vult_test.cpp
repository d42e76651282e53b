// VULT end to end: the real program over generated trees with controlled
// names, sizes, attributes and times, its output collected through a pipe.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "testing/program_runner.h"

namespace {

time_t utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm when = {};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  return timegm(&when);
}

void setTimes(const std::string& path, time_t access, time_t write) {
  const timespec times[2] = {{access, 0}, {write, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A file of `size` bytes (sparse beyond its first byte) written at `written`.
std::string makeFile(const TempDir& dir, const std::string& name, off_t size = 0,
                     time_t written = utc(2001, 1, 1, 12, 0, 0)) {
  const std::string path = dir.write(name, "");
  EXPECT_EQ(truncate(path.c_str(), size), 0);
  setTimes(path, written, written);
  return path;
}

ProgramResult vult(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions options;
  options.workingDirectory = dir.path();
  options.environment = {{"LC_ALL", "C"}, {"TZ", "UTC"}};
  return runProgram("vult", args, options);
}

// The listing lines of a run, up to the totals.
std::vector<std::string> listedLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line.find(" files scanned.") != std::string::npos) break;
    lines.push_back(line);
  }
  return lines;
}

using Lines = std::vector<std::string>;

TEST(VultTest, DefaultOrderIsTypeThenName) {
  TempDir dir;
  for (const char* name : {"readme", "m.txt", "z.bat", "b.exe", "x.btm", "y.cmd", "a.com", ".hidden"}) {
    makeFile(dir, name);
  }
  ASSERT_EQ(mkdir(dir.file("tools.exe").c_str(), 0755), 0);

  ProgramResult result = vult(dir, {"/b"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(listedLines(result.out), (Lines{".", "..", "tools.exe", "a.com", "b.exe", "x.btm",
                                            "y.cmd", "z.bat", "m.txt", "readme"}));
  EXPECT_NE(result.out.find("\n 10 Files,  10 files scanned.\n"), std::string::npos) << result.out;

  // Hidden files come with /a, as their own class before the others.
  result = vult(dir, {"/b", "/a", "*.*"});
  EXPECT_EQ(listedLines(result.out), (Lines{".", "..", "tools.exe", "a.com", "b.exe", "x.btm",
                                            "y.cmd", "z.bat", ".hidden", "m.txt", "readme"}));
}

TEST(VultTest, EqualRecordsEndInTheOrderTheCombSortLeaves) {
  // x.cmd and x.bat compare equal under the default keys (one class, one
  // base name); the specifications fix the order in which they are found.
  // The comb sort's result is no stable order.
  TempDir dir;
  for (const char* name : {"x.cmd", "x.bat", "a.bat"}) makeFile(dir, name);
  EXPECT_EQ(listedLines(vult(dir, {"/b", "x.cmd", "x.bat", "a.bat"}).out),
            (Lines{"a.bat", "x.bat", "x.cmd"}));
  EXPECT_EQ(listedLines(vult(dir, {"/b", "x.bat", "x.cmd", "a.bat"}).out),
            (Lines{"a.bat", "x.cmd", "x.bat"}));
}

TEST(VultTest, EachSortKeyAscendingAndDescending) {
  TempDir dir;
  makeFile(dir, "b.zz", 30, utc(2001, 1, 1, 0, 0, 0));
  makeFile(dir, "a.yy", 10, utc(2003, 1, 1, 0, 0, 0));
  makeFile(dir, "c.xx", 20, utc(2002, 1, 1, 0, 0, 0));
  makeFile(dir, "d.xx", 20, utc(2002, 1, 1, 0, 0, 0));
  const struct {
    std::vector<std::string> keys;
    Lines order;
  } cases[] = {
      {{"/on"}, {"a.yy", "b.zz", "c.xx", "d.xx"}},
      {{"/o-n"}, {"d.xx", "c.xx", "b.zz", "a.yy"}},
      {{"/oen"}, {"c.xx", "d.xx", "a.yy", "b.zz"}},
      {{"/o-e-n"}, {"b.zz", "a.yy", "d.xx", "c.xx"}},
      {{"/odn"}, {"b.zz", "c.xx", "d.xx", "a.yy"}},
      {{"/o-dn"}, {"a.yy", "c.xx", "d.xx", "b.zz"}},
      {{"/osn"}, {"a.yy", "c.xx", "d.xx", "b.zz"}},
      {{"/o-s-n"}, {"b.zz", "d.xx", "c.xx", "a.yy"}},
      {{"/o", "-d+n"}, {"a.yy", "c.xx", "d.xx", "b.zz"}},  // the list in the next argument
      {{"/og", "/o-s", "/on"}, {"b.zz", "c.xx", "d.xx", "a.yy"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"/b", "*.??"};
    args.insert(args.end(), c.keys.begin(), c.keys.end());
    const ProgramResult result = vult(dir, args);
    EXPECT_EQ(listedLines(result.out), c.order) << c.keys[0];
    EXPECT_EQ(result.status, 0);
  }
}

TEST(VultTest, UnsortAndRatioKeepTheOrderFound) {
  TempDir dir;
  for (int i = 0; i < 40; ++i) makeFile(dir, "f" + std::to_string(i * 7919 % 97), 97 - i);
  const ProgramResult found = vult(dir, {"/n", "/b", "f*"});
  Lines foundOrder = listedLines(found.out);
  ASSERT_EQ(foundOrder.size(), 40u);
  EXPECT_EQ(listedLines(vult(dir, {"/b", "/ou", "f*"}).out), foundOrder);
  EXPECT_EQ(listedLines(vult(dir, {"/b", "/oy-s", "f*"}).out), foundOrder);
  EXPECT_EQ(listedLines(vult(dir, {"/b", "/ou-s", "f*"}).out), foundOrder);  // S never consulted
}

TEST(VultTest, FullLinesWithAttributesSizeAndDate) {
  TempDir dir;
  makeFile(dir, "data.bin", 1234, utc(1993, 6, 21, 22, 30, 0));
  const std::string readOnly = makeFile(dir, "ro.txt", 0, utc(2001, 2, 3, 4, 5, 7));
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  makeFile(dir, "huge.iso", 0xFFFFFFFFll + 10, utc(2010, 10, 10, 10, 10, 10));
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  setTimes(dir.file("sub"), utc(2005, 5, 5, 5, 5, 5), utc(2005, 5, 5, 5, 5, 4));
  // A directory's size is its size on Linux, 0 on Windows.
  struct stat subStat;
  ASSERT_EQ(stat(dir.file("sub").c_str(), &subStat), 0);
  const unsigned long subSize = programsUnderWine() ? 0 : static_cast<unsigned long>(subStat.st_size);
  char subLine[80];
  snprintf(subLine, sizeof subLine, "-d-w--- %8lu 05/05/05 05:05:04 sub", subSize);

  const ProgramResult result = vult(dir, {"su[b]", "*.bin", "ro.txt", "huge.iso"});
  EXPECT_EQ(listedLines(result.out),
            (Lines{subLine, "---wa--     1234 06/21/93 22:30:00 data.bin",
                   "---wa-- 4294967305 10/10/10 10:10:10 huge.iso",
                   "---ra--        0 02/03/01 04:05:06 ro.txt"}));
}

TEST(VultTest, DateKindsShowAndSortTheirStamp) {
  TempDir dir;
  const std::string early = makeFile(dir, "early.txt");
  const std::string late = makeFile(dir, "late.txt");
  // Written in the opposite order to their last access; odd seconds show even.
  setTimes(early, utc(2002, 3, 4, 5, 6, 9), utc(1999, 12, 31, 23, 59, 59));
  setTimes(late, utc(2001, 1, 1, 0, 0, 0), utc(2000, 1, 1, 0, 0, 0));

  ProgramResult result = vult(dir, {"*.txt", "/od"});
  EXPECT_EQ(listedLines(result.out), (Lines{"---wa--        0 12/31/99 23:59:58 early.txt",
                                            "---wa--        0 01/01/00 00:00:00 late.txt"}));
  result = vult(dir, {"*.txt", "/od", "/ACCESS"});
  EXPECT_EQ(listedLines(result.out), (Lines{"---wa--        0 01/01/01 00:00:00 late.txt",
                                            "---wa--        0 03/04/02 05:06:08 early.txt"}));
  result = vult(dir, {"/access", "*.txt", "/od", "/write"});
  EXPECT_EQ(listedLines(result.out)[0], "---wa--        0 12/31/99 23:59:58 early.txt");

  // Creation: the birth time where the file system keeps one (now), else the
  // last write.
  result = vult(dir, {"/create", "/b-", "early.txt"});
  const Lines lines = listedLines(result.out);
  ASSERT_EQ(lines.size(), 1u);
  char thisYear[8];
  const time_t now = time(nullptr);
  strftime(thisYear, sizeof thisYear, "/%y ", gmtime(&now));
  EXPECT_TRUE(lines[0].find(thisYear) == 22 || lines[0].find("12/31/99 23:59:58") == 17) << lines[0];
}

TEST(VultTest, AttributeLists) {
  TempDir dir;
  makeFile(dir, "plain.txt");
  ASSERT_EQ(chmod(makeFile(dir, "ro.txt").c_str(), 0444), 0);
  makeFile(dir, ".hid.txt");
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  const struct {
    std::vector<std::string> args;
    Lines lines;
  } cases[] = {
      {{"/ar"}, {"ro.txt"}},
      {{"/a-r"}, {".", "..", "sub", "plain.txt"}},
      {{"/a-d"}, {"plain.txt", "ro.txt"}},
      {{"/ad"}, {".", "..", "sub"}},
      {{"/a", "*.txt"}, {".hid.txt", "plain.txt", "ro.txt"}},
      {{"/a+h-d"}, {".hid.txt", "plain.txt", "ro.txt"}},
      {{"/a+hr"}, {"ro.txt"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"/b"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(listedLines(vult(dir, args).out), c.lines) << c.args[0];
  }
}

TEST(VultTest, SubdirectoriesShowTheirPathsAfterTheSearchIsGone) {
  TempDir dir;
  makeFile(dir, "top.txt");
  makeFile(dir, "sub1/a.txt");
  makeFile(dir, "sub1/deep/b.txt");
  makeFile(dir, "sub2/c.txt");
  makeFile(dir, "sub2/d.doc");
  // Directories below the operand's are joined with the host's separator,
  // and on Windows the operand's own '/' is shown as '\\' too.
  EXPECT_EQ(listedLines(vult(dir, {"/s", "/b", "*.txt"}).out),
            shownPaths({"sub1/a.txt", "sub1/deep/b.txt", "sub2/c.txt", "top.txt"}));
  // Every specification's search is gone before the listing: the paths must
  // still be there, each with its own directory part.
  EXPECT_EQ(listedLines(vult(dir, {"/s", "/b", "sub1/*.txt", "sub2\\*.*", "sub1\\deep\\*"}).out),
            shownPaths({"sub1/a.txt", "sub1/deep/b.txt", "sub1\\deep\\b.txt", "sub2\\c.txt",
                        "sub2\\d.doc"}));
  // A path typed from the root with '/' reads the same way on Windows.
  EXPECT_EQ(listedLines(vult(dir, {"/s", "/b", dir.file("sub1/*.txt")}).out),
            shownPaths({dir.file("sub1/a.txt"), dir.file("sub1/deep/b.txt")}));
  // Unsorted, each match is listed as it is found: subdirectories first.
  const Lines unsorted = listedLines(vult(dir, {"/s", "/n", "/b", "*.txt"}).out);
  ASSERT_EQ(unsorted.size(), 4u);
  EXPECT_EQ(unsorted.back(), "top.txt");
  // The fixed columns show no path.
  EXPECT_EQ(listedLines(vult(dir, {"/s", "/b", "/f-", "*.txt"}).out),
            (Lines{"a       .txt", "b       .txt", "c       .txt", "top     .txt"}));
}

TEST(VultTest, FixedColumnsPadButNeverCut) {
  TempDir dir;
  for (const char* name : {"README", "notes.old.txt", "a.c", "longername.html"}) makeFile(dir, name);
  EXPECT_EQ(listedLines(vult(dir, {"/b", "/f", "/a-d"}).out),
            (Lines{"README  .   ", "a       .c  ", "longername.html", "notes.old.txt"}));
  // With the columns, the name part still follows the date.
  const Lines full = listedLines(vult(dir, {"/f", "/a-d", "README"}).out);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].substr(full[0].size() - 13), " README  .   ");
}

TEST(VultTest, LowerCaseOptionFoldsNames) {
  TempDir dir;
  makeFile(dir, "README.TXT");
  EXPECT_EQ(listedLines(vult(dir, {"/b", "/a-d"}).out), Lines{"README.TXT"});
  EXPECT_EQ(listedLines(vult(dir, {"/b", "/l", "/a-d"}).out), Lines{"readme.txt"});
}

// The type class of a regular file by its extension, and the comb sort over
// the default keys (type, then base name), as the listing orders them.
int typeOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (extension == "exe" || extension == "com") return 1;
  if (extension == "btm") return 2;
  if (extension == "bat" || extension == "cmd") return 3;
  return 5;
}

Lines combSortedByTypeAndName(Lines names) {
  const auto compare = [](const std::string& a, const std::string& b) {
    if (typeOf(a) != typeOf(b)) return typeOf(a) < typeOf(b) ? -1 : 1;
    const std::string baseA = a.substr(0, a.rfind('.')), baseB = b.substr(0, b.rfind('.'));
    return baseA.compare(baseB);
  };
  uint32_t gap = static_cast<uint32_t>(names.size());
  bool swapped;
  do {
    gap = gap * 10 / 13;
    if (gap == 0) gap = 1;
    if (gap == 9 || gap == 10) gap = 11;
    swapped = false;
    for (size_t i = 0; i + gap < names.size(); ++i) {
      if (compare(names[i], names[i + gap]) > 0) {
        std::swap(names[i], names[i + gap]);
        swapped = true;
      }
    }
  } while (swapped || gap > 1);
  return names;
}

TEST(VultTest, SortedListingOfAnySizeIsComplete) {
  // More files than the DOS workspace held, over two operands, with
  // groups of names that compare equal (one base, one type class), whose
  // order is the one the comb sort leaves.
  TempDir dir;
  Lines names;
  for (int i = 0; i < 2400; ++i) {
    static const char* const kExtensions[] = {".txt", ".bat", ".cmd", ".exe", ".com", ""};
    const std::string base = (i % 2 ? "g" : "f") + std::to_string(i * 7919 % 1201);
    names.push_back(base + kExtensions[i % 6]);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  ASSERT_GT(names.size(), 2100u);
  for (const std::string& name : names) makeFile(dir, name);

  const Lines found = listedLines(vult(dir, {"/b", "/ou", "f*", "g*"}).out);
  ASSERT_EQ(found.size(), names.size());
  const ProgramResult result = vult(dir, {"/b", "f*", "g*"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const std::string count = std::to_string(names.size());
  EXPECT_EQ(result.out.find('\r'), std::string::npos);  // no progress texts into a pipe
  EXPECT_EQ(listedLines(result.out), combSortedByTypeAndName(found));
  EXPECT_NE(result.out.find("\n" + count + " Files, " + count + " files scanned.\n"),
            std::string::npos);
}

TEST(VultTest, NoRoomForSortOnlyWhenMemoryRunsOut) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's own mappings exceed any data limit";
  if (programsUnderWine()) GTEST_SKIP() << "Windows has no data-size limit of a process (ulimit -d)";
  // 300 operands over 100 files of long names want about 8 MB of
  // records and names; a data limit of 4 MB lets only part of them in.
  TempDir dir;
  for (int i = 0; i < 100; ++i) makeFile(dir, std::to_string(100 + i) + std::string(236, 'x'));
  std::vector<std::string> args = {"-c", "ulimit -d 4000 && exec \"$0\" /b /a-d \"$@\"",
                                   programPath("vult")};
  for (int i = 0; i < 300; ++i) args.push_back("*");
  RunOptions options;
  options.workingDirectory = dir.path();
  options.environment = {{"LC_ALL", "C"}};
  const ProgramResult result = runProgram("/bin/sh", args, options);

  EXPECT_EQ(result.status, 1);
  const size_t refused = static_cast<size_t>(
      std::count(result.err.begin(), result.err.end(), '\n'));
  EXPECT_GT(refused, 0u);
  EXPECT_EQ(result.err.rfind("No room for sort \"1", 0), 0u) << result.err.substr(0, 200);
  const Lines listed = listedLines(result.out);
  EXPECT_GT(listed.size(), 2000u);  // the limit is the memory, not a count
  EXPECT_EQ(listed.size() + refused, 30000u);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  // "." and ".." of every search are scanned, though not taken.
  EXPECT_NE(result.out.find("\n" + std::to_string(listed.size()) + " Files, 30600 files scanned.\n"),
            std::string::npos);
}

TEST(VultTest, AnOperandNamingADirectoryListsItsEntries) {
  TempDir dir;
  makeFile(dir, "sub/a.txt");
  makeFile(dir, "sub/deep/b.txt");
  makeFile(dir, "other/c.txt");
  makeFile(dir, "file.txt");
  ASSERT_EQ(symlink("sub", dir.file("link").c_str()), 0);
  const struct {
    std::vector<std::string> args;
    Lines lines;
    std::string err;
  } cases[] = {
      {{"sub/"}, {"sub/.", "sub/..", "sub/deep", "sub/a.txt"}, ""},
      {{"sub\\"}, {"sub\\.", "sub\\..", "sub\\deep", "sub\\a.txt"}, ""},
      {{"sub"}, {"sub/.", "sub/..", "sub/deep", "sub/a.txt"}, ""},
      {{"sub/deep"}, {"sub/deep/.", "sub/deep/..", "sub/deep/b.txt"}, ""},
      {{"/s", "sub"}, {"sub/deep", "sub/a.txt", "sub/deep/b.txt"}, ""},
      {{"/a-d", "other", "sub"}, {"sub/a.txt", "other/c.txt"}, ""},
      {{"C:other"}, {"C:other/.", "C:other/..", "C:other/c.txt"}, ""},
      {{"."}, {"./.", "./..", "./other", "./sub", "./file.txt", "./link"}, ""},
      {{"su?"}, {"sub"}, ""},        // a wildcard: the directory itself
      {{"sub*"}, {"sub"}, ""},
      {{"file.txt"}, {"file.txt"}, ""},  // a file: itself
      {{"link"}, {"link"}, ""},          // a link is itself, never its target
      {{"link/"}, {"link/.", "link/..", "link/deep", "link/a.txt"}, ""},
      {{"missing"}, {}, "File not found \"missing\"\n"},
      {{"missing/"}, {}, "Path not found \"missing/\"\n"},
  };
  for (const auto& c : cases) {
    // On Linux C: is the one drive, the current directory; on Windows it is
    // a drive of the system with a current directory of its own.
    if (programsUnderWine() && c.args.back().rfind("C:", 0) == 0) continue;
    std::vector<std::string> args = {"/b"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result = vult(dir, args);
    EXPECT_EQ(listedLines(result.out), shownPaths(c.lines)) << c.args.back();
    EXPECT_EQ(result.err, c.err) << c.args.back();
  }
}

TEST(VultTest, TotalsWithSingularAndPlural) {
  TempDir dir;
  const std::string one = makeFile(dir, "one", 1);
  struct stat oneStat;
  ASSERT_EQ(stat(one.c_str(), &oneStat), 0);
  const unsigned long allocated = static_cast<unsigned long>(oneStat.st_blocks) * 512;
  char expected[200];
  snprintf(expected, sizeof expected,
           "               1 Byte in   1 File,   1 files scanned.\n       %9lu Byte%s allocated.\n",
           allocated, allocated == 1 ? "" : "s");
  ProgramResult result = vult(dir, {"one"});
  EXPECT_EQ(result.out.substr(result.out.size() - strlen(expected)), expected);

  result = vult(dir, {"/b", "one"});
  EXPECT_EQ(result.out, "one\n  1 File,   1 files scanned.\n");

  // Nothing matched: one line per file specification, then zero totals.
  result = vult(dir, {"nothing*", "none.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "File not found \"nothing*\"\nFile not found \"none.txt\"\n");
  EXPECT_EQ(result.out, "               0 Bytes in   0 Files,   0 files scanned.\n"
                        "               0 Bytes allocated.\n");
}

TEST(VultTest, ByteTotalsDoNotWrapAt4GiB) {
  TempDir dir;
  makeFile(dir, "big1", 3ll << 30);
  makeFile(dir, "big2", 3ll << 30);
  const ProgramResult result = vult(dir, {"big*"});
  EXPECT_NE(result.out.find("\n       6442450944 Bytes in   2 Files,   2 files scanned.\n"),
            std::string::npos)
      << result.out;
}

TEST(VultTest, SizesPast4GiBAreShownSortedAndAddedAsTheyAre) {
  // Sparse files: the sizes are real, the disk holds next to nothing.
  TempDir dir;
  const struct {
    const char* name;
    off_t size;
    const char* shown;
  } files[] = {
      {"d12g.img", 12ll << 30, "12884901888"}, {"b4g.img", 4ll << 30, "4294967296"},
      {"e10.img", 10, "      10"},           {"c5g.img", 5ll << 30, "5368709120"},
      {"a4gless1.img", (4ll << 30) - 1, "4294967295"},
  };
  uint64_t allocated = 0;
  for (const auto& f : files) {
    struct stat status;
    ASSERT_EQ(stat(makeFile(dir, f.name, f.size).c_str(), &status), 0);
    allocated += static_cast<uint64_t>(status.st_blocks) * 512;
  }
  const std::string date = " 01/01/01 12:00:00 ";
  const auto line = [&](int i) { return std::string("---wa-- ") + files[i].shown + date + files[i].name; };

  ProgramResult result = vult(dir, {"/os", "*.img"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(listedLines(result.out), (Lines{line(2), line(4), line(1), line(3), line(0)}));
  char totals[160];
  snprintf(totals, sizeof totals,
           "       26843545609 Bytes in   5 Files,   5 files scanned.\n       %9llu Bytes allocated.\n",
           static_cast<unsigned long long>(allocated));
  EXPECT_EQ(result.out.substr(result.out.find(" 26843545609 Bytes") - 6), totals) << result.out;

  EXPECT_EQ(listedLines(vult(dir, {"/o-s", "/b", "*.img"}).out),
            (Lines{"d12g.img", "c5g.img", "b4g.img", "a4gless1.img", "e10.img"}));
  // Without sorting the sizes and totals are the same.
  result = vult(dir, {"/n", "c5g.img", "d12g.img"});
  EXPECT_EQ(listedLines(result.out), (Lines{line(3), line(0)}));
  EXPECT_NE(result.out.find("\n       18253611008 Bytes in   2 Files,   2 files scanned.\n"),
            std::string::npos)
      << result.out;
}

TEST(VultTest, StandardInputAsSpecificationEndsTheRun) {
  TempDir dir;
  makeFile(dir, "a.txt");
  makeFile(dir, "b.doc");
  ProgramResult result = vult(dir, {"/b", "*.txt", "-", "*.doc"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");  // collected, neither sorted nor listed
  EXPECT_EQ(result.err, "Cannot do directory of standard input. \"-\"\n");

  result = vult(dir, {"/b", "/n", "*.txt", "-", "*.doc"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "a.txt\n");  // listed as found, no progress texts
  EXPECT_EQ(result.err, "Cannot do directory of standard input. \"-\"\n");
}

TEST(VultTest, ListingThatCannotBeWrittenIsAFailure) {
  if (programsUnderWine()) GTEST_SKIP() << "Windows has no full device like /dev/full";
  TempDir dir;
  makeFile(dir, "a.txt");
  RunOptions options;
  options.workingDirectory = dir.path();
  for (const char* mode : {"/b", "/n"}) {
    const ProgramResult result = runProgram(
        "/bin/sh", {"-c", "\"$0\" \"$1\" > /dev/full", programPath("vult"), mode}, options);
    EXPECT_EQ(result.status, 1) << mode;
    EXPECT_EQ(result.err, "No space left on device\n \"standard output\"\n") << mode;
  }
}

TEST(VultTest, NoSortListsAsFoundWithoutProgressTexts) {
  TempDir dir;
  makeFile(dir, "x.txt", 5);
  const ProgramResult result = vult(dir, {"/n", "x.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.find('\r'), std::string::npos);
  EXPECT_EQ(result.out.rfind("---wa--        5 01/01/01 12:00:00 x.txt\n", 0), 0u) << result.out;
}

TEST(VultTest, ABackslashInANameFoundIsPartOfIt) {
  if (programsUnderWine()) GTEST_SKIP() << "a backslash separates on Windows: no name there holds one";
  // Only the operand is read with the backslash as a separator.
  TempDir dir;
  makeFile(dir, "a\\b.txt", 5);
  makeFile(dir, "a/b.txt", 7);
  makeFile(dir, "d\\x/in.txt");
  Lines found = listedLines(vult(dir, {"/b", "/s", "/a-d", "*.txt"}).out);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Lines{"a/b.txt", "a\\b.txt", "d\\x/in.txt"}));
  EXPECT_EQ(listedLines(vult(dir, {"a?b.txt"}).out), Lines{"---wa--        5 01/01/01 12:00:00 a\\b.txt"});
  EXPECT_EQ(listedLines(vult(dir, {"a\\b.txt"}).out), Lines{"---wa--        7 01/01/01 12:00:00 a\\b.txt"});
}

TEST(VultTest, NamesReachAFileAsTheyAre) {
  TempDir dir;
  makeFile(dir, "bad\x1b[2Jname");
  EXPECT_EQ(listedLines(vult(dir, {"/b", "bad*"}).out), Lines{"bad\x1b[2Jname"});
}

}  // namespace
