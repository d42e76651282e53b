#!/usr/bin/env bash
# KLIR against rm -rf on identical fresh copies of a tree of 100,000 files
# (100 directories of 1,000), both in one hyperfine run, and find -delete
# beside them:
#   klir /s /y /v- *     rm -rf DIR     find DIR -delete
# Prints the table, KLIR's wall and CPU time (user + system) as ratios to
# rm -rf, and the system calls per deleted file of each (strace -c).
#
#   bench/klir.sh [build directory]     (default: build)
set -euo pipefail

build=${1:-build}
klir=$(realpath "$build/bin/klir")
[ -x "$klir" ] || { echo "no $klir: build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing: scripts/install-deps" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

files=100000
mkdir -p "$work/template"
for ((d = 0; d < 100; d++)); do
  mkdir -p "$work/template/d$d"
  (cd "$work/template/d$d" && seq -f "file%05g.dat" 0 999 | xargs touch)
done
fresh="rm -rf $work/tree && cp -a $work/template $work/tree"

hyperfine --warmup 1 --runs 5 --export-markdown "$work/klir.md" --export-json "$work/klir.json" \
  --prepare "$fresh" \
  -n "klir /s /y /v- *" "cd $work/tree && $klir /s /y /v- '*'" \
  -n "rm -rf" "rm -rf $work/tree" \
  -n "find -delete" "find $work/tree -delete"
cat "$work/klir.md"

# System calls per deleted file, counted on a fresh copy each.
calls_per_file() {  # command...
  rm -rf "$work/tree" && cp -a "$work/template" "$work/tree"
  (cd "$work/tree" && strace -c -f -o "$work/strace" "$@" > /dev/null 2>&1)
  awk -v n="$files" '$NF == "total" { printf "%.2f", $4 / n }' "$work/strace"
}
klir_calls=$(calls_per_file "$klir" /s /y /v- '*')
rm_calls=$(calls_per_file rm -rf "$work/tree")

python3 - "$work/klir.json" "$klir_calls" "$rm_calls" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
klir, rm = results["klir /s /y /v- *"], results["rm -rf"]
cpu = lambda r: r["user"] + r["system"]
print(f"klir /s /y /v- * over 100,000 files against rm -rf, one run:")
print(f"  wall {klir['mean'] / rm['mean']:.2f} x   CPU {cpu(klir) / cpu(rm):.2f} x"
      f"   (goal: CPU <= 1.05 x)")
print(f"  system calls per deleted file: klir {sys.argv[2]}, rm -rf {sys.argv[3]}   (goal: klir <= 2.1)")
PY
