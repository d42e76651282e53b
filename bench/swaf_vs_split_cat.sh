#!/usr/bin/env bash
# SWAF against split and cat: PUT then GET of a 1 GiB file of random bytes
# onto one large medium (one diskette, no terminal: the first pause goes
# on), against split into one piece followed by cat of that piece, the same
# round trip with the Linux tools. One run of each; prints the times and the
# ratio (SWAF should take at most 1.5 times as long). Both restored files
# must equal the original byte for byte. Each round trip starts and ends
# with sync, so that neither pays for the other's write-back.
#
#   bench/swaf_vs_split_cat.sh BUILD_DIR [SIZE_MIB]
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR [SIZE_MIB]}" && pwd)
size_mib=${2:-1024}
swaf=$build/bin/swaf
[ -x "$swaf" ] || { echo "no $swaf" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/swaf-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/medium" "$work/restored" "$work/pieces"

head -c "$((size_mib << 20))" /dev/urandom > "$work/big.dat"
cat "$work/big.dat" > /dev/null  # into the page cache for both

now() { date +%s%N; }

# SWAF: PUT onto the medium, GET back into restored/.
export BRINDLE_DRIVE_A=$work/medium
sync
start=$(now)
(cd "$work" && setsid -w "$swaf" /put big.dat > /dev/null < /dev/null)
(cd "$work" && setsid -w "$swaf" /get restored/big.dat > /dev/null < /dev/null)
sync
end=$(now)
swaf_ns=$((end - start))
cmp "$work/big.dat" "$work/restored/big.dat"
rm -f "$work/medium/big.swa" "$work/restored/big.dat"

# split into one piece as large as the file, then cat it back.
sync
start=$(now)
split -b "$((size_mib + 1))M" "$work/big.dat" "$work/pieces/big.dat."
cat "$work"/pieces/big.dat.* > "$work/restored/big.dat"
sync
end=$(now)
split_ns=$((end - start))
cmp "$work/big.dat" "$work/restored/big.dat"

python3 - "$size_mib" "$swaf_ns" "$split_ns" <<'PY'
import sys
size, swaf, split = int(sys.argv[1]), int(sys.argv[2]) / 1e9, int(sys.argv[3]) / 1e9
print(f"PUT+GET of {size} MiB, one medium")
print(f"  swaf       {swaf:8.3f} s")
print(f"  split+cat  {split:8.3f} s")
print(f"  ratio      {swaf / split:8.2f}  (target: at most 1.50)")
PY
