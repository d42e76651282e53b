#!/usr/bin/env bash
# SWAF against cp: PUT of a file of random bytes onto one large medium (one
# diskette, no terminal: the first pause goes on), and GET of it back, each
# set beside cp copying the same bytes to the same place, both commands in
# one hyperfine run. SWAF computes the medium's checksum on the way out and
# checks it on the way back, so its data pass through its buffer where cp
# has the kernel copy them. Prints the ratios of wall and CPU time (SWAF
# should take at most 1.5 times as long as cp in wall time) and the system
# calls per MiB that each side makes (strace -c). The restored file must
# equal the original byte for byte. Set TMPDIR to a tmpfs (/dev/shm) to
# leave the disk's write-back out of the figures.
#
#   bench/swaf_vs_split_cat.sh BUILD_DIR [SIZE_MIB]
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR [SIZE_MIB]}" && pwd)
size_mib=${2:-1024}
swaf=$build/bin/swaf
[ -x "$swaf" ] || { echo "no $swaf" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "hyperfine is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/swaf-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/disk" "$work/restore"
cd "$work"

head -c "$((size_mib << 20))" /dev/urandom > big.dat
cat big.dat > /dev/null  # into the page cache for both

# Without a controlling terminal the first insert-disk pause goes on.
put="setsid -w $swaf /put /over big.dat disk/ < /dev/null > /dev/null"
get="setsid -w $swaf /get /over restore/big.dat disk/ < /dev/null > /dev/null"
cp_put="cp big.dat disk/big.cp"
cp_get="cp disk/big.swa restore/big.cp"

# compare <title> <json>: ratios of mean wall time and of user + system time,
# the suite's command first in the file.
compare() {
  python3 - "$1" "$2" <<'PY'
import json, sys
title, path = sys.argv[1], sys.argv[2]
ours, theirs = json.load(open(path))["results"]
cpu = lambda r: r["user"] + r["system"]
print(f"{title}")
print(f"  swaf {ours['mean']:7.3f} s wall (fastest {ours['min']:6.3f} s) {cpu(ours):7.3f} s CPU")
print(f"  cp   {theirs['mean']:7.3f} s wall (fastest {theirs['min']:6.3f} s) {cpu(theirs):7.3f} s CPU")
print(f"  ratio wall {ours['mean'] / theirs['mean']:5.2f} (fastest {ours['min'] / theirs['min']:5.2f})"
      f"  CPU {cpu(ours) / cpu(theirs):5.2f}  (target: wall at most 1.50)")
PY
}

# calls <command>: system calls per MiB of the command and its children.
calls() {
  strace -f -c -o "$work/strace.out" sh -c "$1" > /dev/null 2>&1
  awk -v mib="$size_mib" '$NF == "total" { printf "%.1f", $4 / mib }' "$work/strace.out"
}

echo "PUT and GET of $size_mib MiB, one medium"
hyperfine --style basic --warmup 1 --runs 10 --export-json "$work/put.json" \
  -n "swaf /put" "$put" -n "cp onto the medium" "$cp_put" > "$work/put.log" 2>&1
compare "PUT: swaf /put /over FILE disk/ against cp FILE disk/" "$work/put.json"
hyperfine --style basic --warmup 1 --runs 10 --export-json "$work/get.json" \
  -n "swaf /get" "$get" -n "cp from the medium" "$cp_get" > "$work/get.log" 2>&1
compare "GET: swaf /get /over restore/FILE disk/ against cp disk/FILE.swa restore/" "$work/get.json"
cmp big.dat restore/big.dat

if command -v strace > /dev/null; then
  echo "system calls per MiB"
  echo "  PUT: swaf $(calls "$put")  cp $(calls "$cp_put")"
  echo "  GET: swaf $(calls "$get")  cp $(calls "$cp_get")"
fi
