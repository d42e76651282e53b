#!/usr/bin/env bash
# KLIR against rm -rf and find -delete on identical fresh copies of a tree of
# 100,000 files (100 directories of 1,000), in one hyperfine run:
#   klir /s /y /v- *     rm -rf DIR     find DIR -delete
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

mkdir -p "$work/template"
for ((d = 0; d < 100; d++)); do
  mkdir -p "$work/template/d$d"
  (cd "$work/template/d$d" && seq -f "file%05g.dat" 0 999 | xargs touch)
done
fresh="rm -rf $work/tree && cp -a $work/template $work/tree"

hyperfine --warmup 1 --runs 5 --export-markdown "$work/klir.md" \
  --prepare "$fresh" \
  -n "klir /s /y /v- *" "cd $work/tree && $klir /s /y /v- '*'" \
  -n "rm -rf" "rm -rf $work/tree" \
  -n "find -delete" "find $work/tree -delete"
cat "$work/klir.md"
