// The Windows host on the real system (under wine in the tests): sharing
// modes enforced between opens, attributes as stored, error codes, paths
// longer than the system's short limit, and the search over them; restored
// files put in place or removed while other programs try to open them.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "file_search.h"
#include "platform/platform.h"
#include "platform/platform_internal_windows.h"
#include "platform/platform_media.h"

namespace {

// A fresh directory in the system's temporary folder, removed afterwards.
class WindowsTempDir {
 public:
  WindowsTempDir() {
    path_ = (std::filesystem::temp_directory_path() / ("brindle-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) +
                                                        "-" + std::to_string(counter_++)))
                .string();
    std::filesystem::create_directories(path_);
  }
  ~WindowsTempDir() {
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name, const std::string& contents = "") const {
    const std::string full = path_ + "\\" + name;
    if (FILE* out = openShared(full.c_str(), "wb,dno")) {
      fwrite(contents.data(), 1, contents.size(), out);
      fclose(out);
    }
    return full;
  }
  const std::string& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::string path_;
};

TEST(WindowsHost, SharingModesAreEnforcedBetweenOpens) {
  struct Case {
    const char* first;
    const char* second;
    bool secondOpens;
  };
  const Case cases[] = {
      {"rb,drw", "rb,dno", false}, {"rb,dwr", "rb,dwr", true}, {"rb,dwr", "r+b,dno", false},
      {"rb,dno", "r+b,dno", true}, {"r+b,drd", "rb,dno", false}, {"rb,dno", "wb,drw", false},
  };
  WindowsTempDir dir;
  const std::string name = dir.file("held.txt", "kept");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    FILE* first = openShared(name.c_str(), c.first);
    ASSERT_NE(first, nullptr);
    FILE* second = openShared(name.c_str(), c.second);
    EXPECT_EQ(second != nullptr, c.secondOpens);
    if (second == nullptr) {
      EXPECT_EQ(currentError(), kErrorSharingViolation);
    } else {
      fclose(second);
    }
    fclose(first);
  }
  // A "w" open refused by the sharing truncated nothing.
  FILE* check = openShared(name.c_str(), "rb,dno");
  char text[8] = {};
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(fread(text, 1, sizeof text, check), 4u);
  fclose(check);
}

TEST(WindowsHost, AttributesAreStoredAsSet) {
  WindowsTempDir dir;
  const std::string name = dir.file("a.txt");
  for (uint16_t bits : {uint16_t(kAttrHidden | kAttrSystem), uint16_t(kAttrReadOnly | kAttrArchive), uint16_t(0)}) {
    SCOPED_TRACE(bits);
    ASSERT_EQ(setAttributes(name.c_str(), bits), 0);
    uint16_t attributes = 0xFFFF;
    ASSERT_EQ(getAttributes(name.c_str(), attributes), 0);
    // Wine keeps no archive bit of its own: every file has it there.
    EXPECT_EQ(attributes & ~kAttrArchive, bits & ~kAttrArchive);
  }
  uint16_t attributes = 0;
  ASSERT_EQ(getAttributes(dir.path().c_str(), attributes), 0);
  EXPECT_TRUE(attributes & kAttrDirectory);
}

TEST(WindowsHost, ErrorsAreTheSystemsDosCodes) {
  WindowsTempDir dir;
  struct Case {
    std::string path;
    uint16_t code;
  };
  const Case cases[] = {
      {dir.path() + "\\missing.txt", kErrorFileNotFound},
      {dir.path() + "\\no-such-dir\\x.txt", kErrorPathNotFound},
      {"Q:\\x.txt", kErrorNoDriver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(openShared(c.path.c_str(), "rb,dno"), nullptr);
    EXPECT_EQ(currentError(), c.code);
  }
  // A directory is not opened as a file.
  EXPECT_EQ(openShared(dir.path().c_str(), "rbn,dno"), nullptr);
  EXPECT_EQ(currentError(), kErrorAccessDenied);
}

// However the system says that a medium is full, the suite hears its one
// full-disk code, which SWAF takes as the end of a medium: from the system
// call itself, and from a stream call whose runtime left a vaguer errno.
TEST(WindowsHost, EveryFullDiskIsNoSpace) {
  for (DWORD system : {DWORD{ERROR_DISK_FULL}, DWORD{ERROR_HANDLE_DISK_FULL}, kSystemDiskQuotaExceeded}) {
    SCOPED_TRACE(system);
    EXPECT_EQ(errorCodeFromSystem(system), kErrorNoSpace);
    SetLastError(system);
    errno = EINVAL;
    setErrorFromErrno();
    EXPECT_EQ(currentError(), kErrorNoSpace);
  }
}

TEST(WindowsHost, PathsBeyondTheShortLimitAreWrittenAndFound) {
  WindowsTempDir dir;
  std::string path = dir.path();
  const std::string part(60, 'd');
  for (int level = 0; level < 6; ++level) {
    path += "\\" + part;
    const std::wstring wide = L"\\\\?\\" + std::filesystem::absolute(path).wstring();
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << GetLastError() << " " << path;
  }
  ASSERT_GT(path.size(), 360u);
  const std::string name = path + "\\deep.txt";
  FILE* out = openShared(name.c_str(), "wb,drw");
  ASSERT_NE(out, nullptr);
  fputs("deep", out);
  fclose(out);
  int handle = -1;
  FindEntry entry;
  ASSERT_EQ(findFirst((path + "\\*.txt").c_str(), 0, handle, entry), 0);
  EXPECT_STREQ(entry.name, "deep.txt");
  EXPECT_EQ(entry.size, 4u);
  findClose(handle);
  EXPECT_EQ(deleteFile(name.c_str()), 0);
}

TEST(WindowsHost, PathsKeepTheirDriveAndTakeEitherSeparator) {
  struct Case {
    const char* path;
    const char* host;
  };
  const Case cases[] = {
      {"x", "x"},           {"dir\\sub/name", "dir\\sub\\name"}, {"c:/tmp/x", "c:\\tmp\\x"},
      {"C:x", "C:x"},       {"Z:", "Z:"},                           {"/", "\\"},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_TRUE(hostPath(c.path, host)) << c.path;
    EXPECT_EQ(host, c.host) << c.path;
  }
  std::string host;
  EXPECT_FALSE(hostPath("Q:x", host));
  EXPECT_EQ(currentError(), kErrorNoDriver);
}

// Collects the paths a search shows.
class ShownPaths : public FileSearch {
 public:
  using FileSearch::FileSearch;
  std::vector<std::string> paths;
  std::vector<std::string> shownDirectories;

  int16_t processEntry(const char* prefix, const char* subdirectory, const char* fullPath, int,
                       const FindEntry&) override {
    paths.emplace_back(fullPath);
    shownDirectories.push_back(std::string(prefix) + subdirectory);
    return 1;
  }
};

// Windows writes its paths with '\': every path a search shows uses it
// alone, whichever separator the operand was typed with, and so does a
// directory an operand names.
TEST(WindowsHost, ShownPathsUseTheSystemsSeparatorThroughout) {
  WindowsTempDir dir;
  std::filesystem::create_directories(dir.path() + "\\sub\\deep");
  dir.file("top.txt");
  dir.file("sub\\deep\\low.txt");
  std::string typed = dir.path();
  for (char& c : typed) c = c == '\\' ? '/' : c;

  ShownPaths search(FileSpec((typed + "/*.txt").c_str()), 1, 0);
  ASSERT_EQ(search.search(), 1);
  EXPECT_EQ(search.paths, (std::vector<std::string>{dir.path() + "\\sub\\deep\\low.txt", dir.path() + "\\top.txt"}));
  EXPECT_EQ(search.shownDirectories,
            (std::vector<std::string>{dir.path() + "\\sub\\deep\\", dir.path() + "\\"}));

  for (const char* operand : {"/sub", "/sub/"}) {
    FileSpec named((typed + operand).c_str());
    named.takeNameAsDirectory();
    EXPECT_EQ(named.fullName(), dir.path() + "\\sub\\") << operand;
  }
  std::string shown = "a/b\\c";
  useHostSeparator(shown);
  EXPECT_EQ(shown, "a\\b\\c");
}

// An argument from the root of the current drive is an operand where it
// names an entry or a directory that exists; options stay options.
TEST(WindowsHost, RootedPathsThatExistAreOperands) {
  WindowsTempDir dir;
  dir.file("file");
  ASSERT_EQ(dir.path()[1], ':') << dir.path();
  wchar_t saved[MAX_PATH + 1];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH + 1, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(std::filesystem::path(dir.path()).c_str()));
  std::string rooted = dir.path().substr(2);
  for (char& c : rooted) c = c == '\\' ? '/' : c;
  EXPECT_TRUE(namesHostPath(rooted.c_str()));
  EXPECT_TRUE(namesHostPath((rooted + "/file").c_str()));
  EXPECT_TRUE(namesHostPath((rooted + "\\*.bak").c_str()));  // its directory exists
  EXPECT_FALSE(namesHostPath((rooted + "/missing/x").c_str()));
  for (const char* option : {"/s", "/help", "/a-r", "/s\\v"}) EXPECT_FALSE(namesHostPath(option)) << option;
  SetCurrentDirectoryW(saved);
}

// Another program that opens the hidden file beside a target as soon as it
// can and holds it, without letting it be deleted, until stopped (a virus
// scanner or an indexer, say).
class FileSnatcher {
 public:
  explicit FileSnatcher(const std::string& directory)
      : thread_([this, pattern = std::filesystem::path(directory + "\\.*").wstring()] { run(pattern); }) {}
  ~FileSnatcher() { stop(); }
  FileSnatcher(const FileSnatcher&) = delete;
  FileSnatcher& operator=(const FileSnatcher&) = delete;

  // Once it knows the hidden file's name, it tries to open it again and again.
  void waitUntilTrying() const {
    while (!trying_) Sleep(1);
  }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
    held_ = INVALID_HANDLE_VALUE;
  }

 private:
  void run(const std::wstring& pattern) {
    std::wstring name;
    while (!stopping_ && name.empty()) name = hiddenName(pattern);
    trying_ = true;
    while (!stopping_ && held_ == INVALID_HANDLE_VALUE) {
      held_ = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          0, nullptr);
    }
  }
  static std::wstring hiddenName(const std::wstring& pattern) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return L"";
    std::wstring name;
    do {
      const std::wstring entry = found.cFileName;
      if (entry != L"." && entry != L"..") name = std::filesystem::path(pattern).replace_filename(entry).wstring();
    } while (name.empty() && FindNextFileW(search, &found));
    FindClose(search);
    return name;
  }

  std::atomic<bool> stopping_{false};
  std::atomic<bool> trying_{false};
  HANDLE held_ = INVALID_HANDLE_VALUE;
  std::thread thread_;
};

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

std::string contentsOf(const std::string& name) {
  std::string contents;
  if (FILE* in = openShared(name.c_str(), "rb,dno")) {
    char buffer[64];
    contents.assign(buffer, fread(buffer, 1, sizeof buffer, in));
    fclose(in);
  }
  return contents;
}

// A restored file goes into its target's place, or is deleted when it cannot
// take it (the target held open by another program), however eagerly
// another program tries to open it: it never lets one hold it where it
// would stay behind, or keep it from its place. Many rounds: another
// program's open comes at a different moment in each.
TEST(WindowsHost, ARestoredFileIsNeverLeftToAnotherProgram) {
  struct Case {
    const char* title;
    bool targetHeld;
    const char* result;
  } cases[] = {{"put in place", false, "new"}, {"cannot replace a held target", true, "old"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WindowsTempDir dir;
    const std::string target = dir.file("kept.dat", "old");
    for (int round = 0; round < 30 && !HasFailure(); ++round) {
      SCOPED_TRACE(round);
      const HANDLE holder = c.targetHeld ? CreateFileW(std::filesystem::path(target).c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                                         : INVALID_HANDLE_VALUE;
      ReplacementFile file;
      ASSERT_TRUE(file.create(target.c_str()));
      fputs(c.result, file.stream());
      FileSnatcher snatcher(dir.path());
      snatcher.waitUntilTrying();
      EXPECT_EQ(file.commit(), !c.targetHeld);
      snatcher.stop();
      if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
      EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"kept.dat"});
      EXPECT_EQ(contentsOf(target), c.result);
      uint16_t attributes = 0;
      EXPECT_EQ(getAttributes(target.c_str(), attributes), 0);
      EXPECT_FALSE(attributes & kAttrHidden);
      dir.file("kept.dat", "old");  // the next round replaces the old file again
    }
  }
}

}  // namespace
