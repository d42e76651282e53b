// List options written with '-' as switch character: the attribute list and
// VULT's sort list read "-a-r" and "-o-s" as "/a-r" and "/o-s" read, the
// '-' in front of a letter of the list being the list's own sign. The real
// programs on real files, each command in both forms.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/program_runner.h"

namespace {

struct Outcome {
  ProgramResult result;
  std::string remaining;  // the entries left in the directory, sorted
};

// A fresh directory: a read-only file, a writable file and an empty
// directory, all matching *.bak, of different sizes and ages.
void makeFixture(const TempDir& dir) {
  const struct {
    const char* name;
    size_t size;
    time_t written;
  } files[] = {{"ro.bak", 300, 1000000000}, {"rw.bak", 100, 1100000000}, {"mid.bak", 200, 900000000}};
  for (const auto& f : files) {
    const std::string path = dir.write(f.name, std::string(f.size, 'x'));
    const timeval times[2] = {{f.written, 0}, {f.written, 0}};
    utimes(path.c_str(), times);
  }
  chmod(dir.file("ro.bak").c_str(), 0444);
  mkdir(dir.file("sub.bak").c_str(), 0755);
}

Outcome runIn(const std::string& program, const std::vector<std::string>& args) {
  TempDir dir;
  makeFixture(dir);
  RunOptions options;
  options.workingDirectory = dir.path();
  options.environment = {{"LC_ALL", "C"}, {"TZ", "UTC"}};
  Outcome run{runProgram(program, args, options), ""};
  run.remaining = runProgram("/bin/sh", {"-c", "cd '" + dir.path() + "' && ls -A | sort | tr '\\n' ' '"}).out;
  return run;
}

TEST(ListOptionsTest, DashFormsReadAsTheSlashForms) {
  const struct {
    std::string program;
    std::vector<std::string> slash;
    std::vector<std::string> dash;
    std::string remaining;  // what both leave
    std::string out;        // what both write (VULT: the brief listing)
  } cases[] = {
      // Read-only files left out: not deleted, not even reported as skipped.
      {"klir", {"/y/v-", "/a-r", "*.bak"}, {"-y", "-v-", "-a-r", "*.bak"},
       "ro.bak sub.bak ", "       2 files deleted.\n"},
      // Directories left out, so /d has none to remove.
      {"klir", {"/y/v-/d/r", "/a-d", "*.bak"}, {"-y", "-v-", "-d", "-r", "-a-d", "*.bak"},
       "sub.bak ", "       3 files deleted.\n"},
      // Two exclusions in one list.
      {"klir", {"/y/v-/d", "/a-r-d", "*.bak"}, {"-y", "-v-", "-d", "-a-r-d", "*.bak"},
       "ro.bak sub.bak ", "       2 files deleted.\n"},
      // A '-' before a letter that is no attribute starts a new group: -y
      // is the flag.
      {"klir", {"/v-", "/a-r/y", "*.bak"}, {"-v-", "-a-r-y", "*.bak"},
       "ro.bak sub.bak ", "       2 files deleted.\n"},
      // Largest first, newest first.
      {"vult", {"/b", "/a-d", "/o-s", "*.bak"}, {"-b", "-a-d", "-o-s", "*.bak"},
       "mid.bak ro.bak rw.bak sub.bak ", "ro.bak\nmid.bak\nrw.bak\n  3 Files,   4 files scanned.\n"},
      {"vult", {"/b", "/a-d", "/o-d", "*.bak"}, {"-b", "-a-d", "-o-d", "*.bak"},
       "mid.bak ro.bak rw.bak sub.bak ", "rw.bak\nro.bak\nmid.bak\n  3 Files,   4 files scanned.\n"},
  };
  for (const auto& c : cases) {
    std::string line = c.program;
    for (const std::string& a : c.dash) line += " " + a;
    SCOPED_TRACE(line);
    const Outcome slash = runIn(c.program, c.slash);
    const Outcome dash = runIn(c.program, c.dash);
    EXPECT_EQ(slash.result.out, c.out);
    EXPECT_EQ(dash.result.out, c.out);
    EXPECT_EQ(dash.result.err, slash.result.err);
    EXPECT_EQ(dash.result.status, slash.result.status);
    EXPECT_EQ(slash.remaining, c.remaining);
    EXPECT_EQ(dash.remaining, c.remaining);
  }
}

}  // namespace
