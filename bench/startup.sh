#!/usr/bin/env bash
# How fast each program starts, beside ls, in one hyperfine run: every
# program's help screen (`/?`) against `ls --version`, and VULT on an empty
# directory against `ls -l` there. No terminal is involved: output goes to
# /dev/null (hyperfine -N runs each command without a shell). Prints the
# table, each program's ratio to ls (mean and median; goal: at most 1.2), and
# the relocations the dynamic loader does for each (LD_DEBUG=statistics).
#
#   bench/startup.sh [build directory]     (default: build)
set -euo pipefail

build=${1:-build}
bin=$(realpath "$build/bin")
programs=(klir vult glimmera swaf typon cmos kantrel loftrim togglary)
for p in "${programs[@]}"; do
  [ -x "$bin/$p" ] || { echo "no $bin/$p: build first" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is missing: scripts/install-deps" >&2; exit 1; }
ls=$(command -v ls)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
cd "$work/empty"
export LC_ALL=C

commands=(-n "ls --version" "$ls --version" -n "ls -l" "$ls -l" -n "vult" "$bin/vult")
for p in "${programs[@]}"; do commands+=(-n "$p /?" "$bin/$p /?"); done
hyperfine -N --warmup 20 --runs "${STARTUP_RUNS:-300}" --style basic \
  --export-markdown "$work/startup.md" --export-json "$work/startup.json" "${commands[@]}" > /dev/null
cat "$work/startup.md"

relocations() {  # command...
  LD_DEBUG=statistics "$@" 2>&1 >/dev/null |
    awk '/number of relocations:/ { n = $NF } /final number of relocations:/ { f = $NF }
         END { print (f != "" ? f : n) }'
}
{
  echo "ls --version $(relocations "$ls" --version)"
  echo "vult $(relocations "$bin/vult")"
  for p in "${programs[@]}"; do echo "$p /? $(relocations "$bin/$p" "/?")"; done
} > "$work/relocations.txt"

python3 - "$work/startup.json" "$work/relocations.txt" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
relocations = {}
for line in open(sys.argv[2]):
    name, _, count = line.rstrip("\n").rpartition(" ")
    relocations[name] = count
print("\nstartup against ls, one run (goal: at most 1.2 x):")
print(f"  {'command':<16} {'against':<14} {'mean':>6} {'median':>7}   relocations")
def row(name, base):
    ours, theirs = results[name], results[base]
    print(f"  {name:<16} {base:<14} {ours['mean'] / theirs['mean']:6.2f} "
          f"{ours['median'] / theirs['median']:7.2f}   {relocations.get(name, '?')}")
row("vult", "ls -l")
for name in results:
    if name.endswith(" /?"):
        row(name, "ls --version")
print(f"  (ls --version: {relocations.get('ls --version', '?')} relocations)")
PY
