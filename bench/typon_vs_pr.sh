#!/usr/bin/env bash
# TYPON -a against `pr -l 66` over the same generated document (100 MB of
# ordinary text lines with tabs and a few stored commands), one run each,
# output to a file. Prints the times, the throughput and the ratio.
#
#   bench/typon_vs_pr.sh [BUILD_DIR]      (default: build-bench)
#   TYPON_BENCH_MB=20 bench/typon_vs_pr.sh build
# bench/run runs it with its own build directory.
set -euo pipefail
build=${1:-build-bench}
typon=$(realpath -m "$build")/bin/typon
megabytes=${TYPON_BENCH_MB:-100}
[ -x "$typon" ] || { echo "typon_vs_pr: no $typon (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
document=$work/document.pro

# A block of about 2 MB of varied lines, written again and again.
awk 'BEGIN {
  srand(42)
  nw = split("the quick brown fox jumps over lazy dog report total amount page section " \
             "chapter figure value 12.50 1993 document printer", words, " ")
  nc = split(">CE Section title|>HE Report page %|>FO1 Brindle|>PA|" \
             ">------!-------R-------.-------!|>SM 6", commands, "|")
  for (n = 1; n < 30000; n++) {
    if (n % 400 == 0) { print commands[int(rand() * nc) + 1]; continue }
    line = ""
    count = 4 + int(rand() * 9)
    for (i = 1; i <= count; i++) {
      line = line words[int(rand() * nw) + 1]
      if (i < count) line = line (rand() < 0.12 ? "\t" : " ")
    }
    print line
  }
}' > "$work/block"
block_bytes=$(stat -c %s "$work/block")
target=$((megabytes * 1000 * 1000))
{
  for ((i = 0; i < target / block_bytes; i++)); do cat "$work/block"; done
  head -c $((target % block_bytes)) "$work/block"
} > "$document"

# Runs a command with output to a file; prints its wall seconds and its
# maximum resident set in KiB.
measure() {
  local output=$1
  shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss" "$@" > "$output"
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 ))e-6 $(cat "$work/rss")"
}

bytes=$(stat -c %s "$document")
read -r typon_seconds typon_rss < <(measure "$work/typon.out" "$typon" -a "$document")
read -r pr_seconds pr_rss < <(measure "$work/pr.out" pr -l 66 "$document")

awk -v b="$bytes" -v ts="$typon_seconds" -v ps="$pr_seconds" -v tr="$typon_rss" -v pm="$pr_rss" \
    -v to="$(stat -c %s "$work/typon.out")" -v po="$(stat -c %s "$work/pr.out")" 'BEGIN {
  mb = b / 1e6
  printf "document          %.1f MB\n", mb
  printf "typon -a          %.3f s  %.0f MB/s  max RSS %d KiB  output %.1f MB\n", ts, mb / ts, tr, to / 1e6
  printf "pr -l 66          %.3f s  %.0f MB/s  max RSS %d KiB  output %.1f MB\n", ps, mb / ps, pm, po / 1e6
  printf "ratio typon/pr    %.2f (below 1: typon is faster)\n", ts / ps
}'
