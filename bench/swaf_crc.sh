#!/usr/bin/env bash
# SWAF's CRC-32 (libdeflate, carry-less multiply) against zlib's crc32(),
# from bench/swaf_crc_bench in a build configured with -DBRINDLE_BENCH=ON:
# throughput in GiB/s over SWAF's 1 MiB buffer and over 256 MiB, beyond the
# caches (goal: 8 GiB/s or more), and the ratio to zlib.
#
#   bench/swaf_crc.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
binary=$build/bin/swaf_crc_bench
[ -x "$binary" ] || { echo "no $binary: configure with -DBRINDLE_BENCH=ON and build" >&2; exit 1; }
results=$(mktemp)
trap 'rm -f "$results"' EXIT

"$binary" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$results" --benchmark_out_format=json > /dev/null 2>&1
python3 - "$results" <<'PY'
import json, sys
rates = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        rates[b["run_name"]] = b["bytes_per_second"] / 2**30
for size in ("1048576", "268435456"):
    ours, theirs = rates[f"swaf/{size}"], rates[f"zlib/{size}"]
    print(f"  {int(size) >> 20:4d} MiB: swaf {ours:6.2f} GiB/s  zlib {theirs:6.2f} GiB/s"
          f"  ratio {ours / theirs:5.2f}  (goal: swaf at least 8 GiB/s)")
PY
