#!/usr/bin/env bash
# VULT against the usual Linux listings on the same trees, output to a file:
#   vult /s /n   over 100,000 files   against  ls -lR  and  find -ls
#   vult /s      over   1,999 files   (collected and sorted) against ls -lR
# Prints each time (best of five runs), the ratio to ls -lR, and the system
# calls per listed entry counted with strace -c.
#
#   bench/vult.sh [build directory]     (default: build)
set -euo pipefail

build=${1:-build}
vult=$(realpath "$build/bin/vult")
[ -x "$vult" ] || { echo "no $vult: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C TZ=UTC

# 100 directories of 1,000 files each, and one of 1,999 files in 10 levels.
make_tree() {  # directory, directories, files per directory
  local dir=$1 dirs=$2 files=$3 d
  mkdir -p "$dir"
  for ((d = 0; d < dirs; d++)); do
    mkdir -p "$dir/d$d"
    (cd "$dir/d$d" && seq -f "file%05g.txt" 0 $((files - 1)) | xargs touch)
  done
}
make_tree "$work/large" 100 1000
mkdir -p "$work/small"
(cd "$work/small" && seq -f "file%05g.dat" 0 1998 | xargs touch)

best_of_five() {  # command...; prints seconds
  local best= t start end
  for _ in 1 2 3 4 5; do
    start=$(date +%s.%N)
    "$@" > "$work/out" 2>/dev/null
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
    best=$(awk -v t="$t" -v b="$best" 'BEGIN { print (b == "" || t < b) ? t : b }')
  done
  printf '%.4f' "$best"
}

syscalls_per_entry() {  # entries, command...
  local entries=$1; shift
  local calls
  calls=$(strace -c -f -o "$work/strace" "$@" > /dev/null 2>&1; awk '/^100.00|total/ {print $4}' "$work/strace" | tail -1)
  awk -v c="$calls" -v n="$entries" 'BEGIN { printf "%.2f", c / n }'
}

report() {  # label, tree, entries, reference seconds ("" for the reference itself), command...
  local label=$1 tree=$2 entries=$3 reference=$4; shift 4
  local seconds per
  seconds=$(cd "$tree" && best_of_five "$@")
  [ -n "$reference" ] || { reference=$seconds; reference_seconds=$seconds; }
  per=$(cd "$tree" && syscalls_per_entry "$entries" "$@")
  printf '%-22s %9s s   ratio to ls -lR %6.2f   system calls per entry %6s\n' \
    "$label" "$seconds" "$(awk -v s="$seconds" -v r="$reference" 'BEGIN { printf "%.2f", s / r }')" "$per"
}

echo "VULT benchmark: $(nproc) CPUs, $(uname -r)"
reference_seconds=
echo "100,000 files in 100 directories:"
report "ls -lR" "$work/large" 100000 "" ls -lR
report "find -ls" "$work/large" 100000 "$reference_seconds" find . -ls
report "vult /s /n" "$work/large" 100000 "$reference_seconds" "$vult" /s /n
echo "1,999 files, sorted:"
report "ls -lR" "$work/small" 1999 "" ls -lR
report "vult /s" "$work/small" 1999 "$reference_seconds" "$vult" /s

# Patterns over long names, one of which matches, against find -name, each
# pair in one hyperfine run: the status of an entry is fetched only for a
# name the pattern takes (a class or a group widens the directory's own
# search form to every name, so the pattern alone decides).
mkdir -p "$work/long"
long_a=$(printf 'a%.0s' $(seq 1 240))
(cd "$work/long" && for ((i = 0; i < 2000; i++)); do : > "$long_a$i"; done && : > "${long_a}b")
long_row() {  # pattern
  local pattern=$1 vult_calls find_calls
  echo "2,001 long names, one matching $pattern (one hyperfine run):"
  hyperfine -N --warmup 5 --runs 100 --export-json "$work/long.json" --style none \
    -n "vult /n" "$vult /n '$work/long/$pattern'" \
    -n "find -name" "find $work/long -name '$pattern'" > /dev/null
  vult_calls=$(cd "$work/long" && syscalls_per_entry 2001 "$vult" /n "$pattern")
  find_calls=$(cd "$work/long" && syscalls_per_entry 2001 find . -name "$pattern")
  python3 - "$work/long.json" "$vult_calls" "$find_calls" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
vult, find = results["vult /n"], results["find -name"]
cpu = lambda r: r["user"] + r["system"]
print(f"  vult /n {vult['mean'] * 1000:.2f} ms   find -name {find['mean'] * 1000:.2f} ms"
      f"   ratio {vult['mean'] / find['mean']:.2f} x, CPU {cpu(vult) / cpu(find):.2f} x   (goal: <= 1.0 x)")
print(f"  system calls per entry: vult {sys.argv[2]}, find {sys.argv[3]}")
PY
}
long_row '*a*a*a*a*a*a*a*a*a*a*a*b*'
long_row '*a*a*a*a*a*a*a*a*a*a*a*[b]*'
