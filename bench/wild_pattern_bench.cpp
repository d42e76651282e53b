// The wildcard matcher on everyday patterns and on a pattern that makes plain
// backtracking take exponential time, beside the C library's fnmatch(3) (the
// matcher behind shell globbing) where the pattern means the same to both.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <string>
#include <vector>

#include "wild_pattern.h"

namespace {

const std::vector<std::string>& names() {
  static const std::vector<std::string> list = {
      "README", "Makefile", "main.cpp", "main.o", "notes.txt", "NOTES.TXT", "archive.tar.gz",
      "a", "file00042.dat", "very_long_file_name_with_many_parts.backup.old", "config.h",
      "index.html", "photo_2024_06_01.jpeg", ".profile", "x.c", "report-final-v2.doc",
  };
  return list;
}

void brindle(benchmark::State& state, const char* pattern) {
  const WildPattern compiled(pattern);
  for (auto _ : state) {
    for (const std::string& name : names()) benchmark::DoNotOptimize(compiled.matches(name.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * names().size());
}

void libc(benchmark::State& state, const char* pattern) {
  for (auto _ : state) {
    for (const std::string& name : names()) {
      benchmark::DoNotOptimize(fnmatch(pattern, name.c_str(), FNM_CASEFOLD));
    }
  }
  state.SetItemsProcessed(state.iterations() * names().size());
}

const char kAdversarial[] = "*a*a*a*a*a*a*a*a*a*a*a*b";

void brindleAdversarial(benchmark::State& state) {
  const WildPattern compiled(kAdversarial);
  const std::string name(255, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(compiled.matches(name.c_str()));
}

void libcAdversarial(benchmark::State& state) {
  const std::string name(255, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(fnmatch(kAdversarial, name.c_str(), 0));
}

}  // namespace

// Patterns the two matchers read alike (no braces, no dot-at-end rule at stake).
BENCHMARK_CAPTURE(brindle, star, "*");
BENCHMARK_CAPTURE(libc, star, "*");
BENCHMARK_CAPTURE(brindle, star_txt, "*.txt");
BENCHMARK_CAPTURE(libc, star_txt, "*.txt");
BENCHMARK_CAPTURE(brindle, questions, "file?????.dat");
BENCHMARK_CAPTURE(libc, questions, "file?????.dat");
BENCHMARK_CAPTURE(brindle, class_star, "[a-m]*.c*");
BENCHMARK_CAPTURE(libc, class_star, "[a-m]*.c*");
BENCHMARK_CAPTURE(brindle, three_stars, "*e*e*");
BENCHMARK_CAPTURE(libc, three_stars, "*e*e*");
BENCHMARK_CAPTURE(brindle, braces, "*.{c,cpp,h,txt}");  // no counterpart in fnmatch
BENCHMARK(brindleAdversarial);
BENCHMARK(libcAdversarial);

BENCHMARK_MAIN();
