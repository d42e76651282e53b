// The recursive file search over a tree of 100,000 entries (10 directories of
// 100 directories, 98,990 files), beside find(1) over the same tree: find
// alone only reads the directories, find -ls also asks the status of every
// entry, as the search does to fill its entries.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file_search.h"

extern char** environ;

namespace {

constexpr int kTopDirectories = 10;
constexpr int kLeafDirectories = 100;  // under each top directory
constexpr int kEntries = 100000;

// The tree, built on first use under $TMPDIR (or /tmp) and removed at exit.
class Tree {
 public:
  static const std::string& path() {
    static Tree tree;
    return tree.path_;
  }

 private:
  Tree() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/brindle-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      perror("mkdtemp");
      exit(1);
    }
    path_ = pattern;
    const int leaves = kTopDirectories * kLeafDirectories;
    int files = kEntries - kTopDirectories - leaves;
    for (int leaf = 0; leaf < leaves; ++leaf) {
      const std::string top = path_ + "/top" + std::to_string(leaf / kLeafDirectories);
      const std::string directory = top + "/leaf" + std::to_string(leaf);
      mkdir(top.c_str(), 0755);
      mkdir(directory.c_str(), 0755);
      const int here = files / (leaves - leaf);
      for (int k = 0; k < here; ++k) {
        char name[32];
        snprintf(name, sizeof name, "/file%05d.%s", k, k % 10 == 0 ? "dat" : "txt");
        const int fd = open((directory + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
      }
      files -= here;
    }
  }
  ~Tree() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::string path_;
};

class CountingSearch : public FileSearch {
 public:
  using FileSearch::FileSearch;
  int16_t processEntry(const char*, const char*, const char*, int, const FindEntry&) override { return 1; }
};

void brindle(benchmark::State& state, const char* pattern, uint16_t include) {
  const std::string operand = Tree::path() + "/" + pattern;
  uint64_t processed = 0;
  for (auto _ : state) {
    CountingSearch search(FileSpec(operand.c_str()), 1, 0);
    search.mask.include = include;
    search.search();
    processed = search.processed;
  }
  state.counters["entries"] = processed;
}

// Runs a tool with its output to /dev/null, the tree's path in place of "TREE".
void tool(benchmark::State& state, std::vector<std::string> args) {
  for (std::string& arg : args) {
    if (arg == "TREE") arg = Tree::path();
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t child;
    int status = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || status != 0) {
      state.SkipWithError("the tool failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

BENCHMARK_CAPTURE(brindle, all, "*", uint16_t{0x37})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(tool, all_find, std::vector<std::string>{"find", "TREE"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(tool, all_find_ls, std::vector<std::string>{"find", "TREE", "-ls"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(brindle, dat, "*.dat", uint16_t{0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(tool, dat_find, std::vector<std::string>{"find", "TREE", "-name", "*.dat"})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
