// The CRC-32 that SWAF computes over every byte it stores and restores,
// beside zlib's crc32() (what zip and gzip users' tools compute with), over
// a buffer the size of SWAF's pieces, one that stays in the caches and one
// that does not. bench/swaf_crc.sh shows the throughput against the goal.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "swaf_checksum.h"

namespace {

std::vector<char> bytes(size_t size) {
  std::vector<char> buffer(size);
  uint32_t seed = 7;
  for (char& c : buffer) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 23);
  }
  return buffer;
}

void swaf(benchmark::State& state) {
  const std::vector<char> buffer = bytes(static_cast<size_t>(state.range(0)));
  uint32_t crc = 0;
  for (auto _ : state) {
    crc = crc32Update(crc, buffer.data(), buffer.size());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void zlib(benchmark::State& state) {
  const std::vector<char> buffer = bytes(static_cast<size_t>(state.range(0)));
  uLong crc = 0;
  for (auto _ : state) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()),
                static_cast<uInt>(buffer.size()));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// 1 MiB: SWAF's buffer; 256 MiB: far beyond the caches, as a large file.
BENCHMARK(swaf)->Arg(1 << 20)->Arg(256 << 20);
BENCHMARK(zlib)->Arg(1 << 20)->Arg(256 << 20);
BENCHMARK_MAIN();
