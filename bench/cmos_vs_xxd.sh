#!/usr/bin/env bash
# CMOS over a saved image against `xxd -l 64` over the same 64 bytes, in one
# hyperfine run: `cmos -a` (every report, the dump included) beside the
# plain hex dump, output discarded. The work is tiny; the figure is what one run costs
# (start, read the image, decode, write), which is what a user waits for.
# The chip itself is only reached inside the emulated PC of the test suite.
#
#   bench/cmos_vs_xxd.sh [BUILD_DIR]      (default: build-bench)
# bench/run runs it with its own build directory.
set -euo pipefail
build=${1:-build-bench}
cmos=$(realpath -m "$build")/bin/cmos
[ -x "$cmos" ] || { echo "cmos_vs_xxd: no $cmos (build it first)" >&2; exit 1; }
for tool in hyperfine xxd; do
  command -v "$tool" >/dev/null || { echo "cmos_vs_xxd: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/cmos-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A chip as the PC BIOS leaves it: BCD clock, two diskettes, two fixed disks.
printf '\x31\x00\x09\x00\x15\x00\x07\x14\x03\x26\x26\x02\x00\x80\x00\x00' > "$work/cmos.img"
printf '\x42\x00\xff\x00\x47\x80\x02\xff\xff\x2f\x2f\x28\x00\x10\xff\xff' >> "$work/cmos.img"
head -c 16 /dev/zero >> "$work/cmos.img"
printf '\xff\xff\x20\x00\x00\x1f\x00\x20\x30\x00\x00\x00\x00\x12\x00\x00' >> "$work/cmos.img"

export BRINDLE_CMOS_IMAGE=$work/cmos.img LC_ALL=C
hyperfine --style basic --warmup 20 --min-runs 300 -N --export-csv "$work/times.csv" \
  -n "cmos -a" "$cmos -a" -n "xxd -l 64" "xxd -l 64 $work/cmos.img" > /dev/null 2>&1
# command,mean,stddev,median,user,system,min,max (seconds)
awk -F, '$1 == "cmos -a" { ours = $2 } $1 == "xxd -l 64" { theirs = $2 }
  END { printf "cmos -a over an image %.0f us / xxd -l 64 %.0f us: %.2f\n", ours * 1e6, theirs * 1e6, ours / theirs }' \
  "$work/times.csv"
