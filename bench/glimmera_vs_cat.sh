#!/usr/bin/env bash
# GLIMMERA against the tools a user would otherwise use, as a filter (its
# output no terminal; hyperfine runs in a new session without a controlling
# terminal), each row one hyperfine invocation with both commands:
#   1. C locale, 1 GiB of ANSI art to /dev/null: glimmera / cat
#   2. C locale, the same to a new regular file on the same file system:
#      glimmera / cat (both copy with copy_file_range, the output standing
#      where the input does: a filter writes no clear-screen sequence first)
#   2a. the same appended to a file (>>), where no kernel copy may write:
#      glimmera / cat, both reading and writing
#   2b. the same started from a terminal session (a pseudo-terminal as the
#      controlling terminal, output to a new file), where GLIMMERA used to
#      page: glimmera / cat
#   3. UTF-8 locale, code page 437 art converted to UTF-8, to /dev/null:
#      glimmera / iconv -f CP437 -t UTF-8, and glimmera's rate in GiB/s
#   4. UTF-8 text with frequent multibyte characters (checked whole, then
#      passed unchanged) to /dev/null, in C.UTF-8 and in en_US.UTF-8:
#      glimmera / cat, both locales and cat in one hyperfine run
# then the system calls per MiB of rows 1 and 2 from strace -c. In the C
# locale the output must be the input, byte for byte.
#
#   bench/glimmera_vs_cat.sh BUILD_DIR [SIZE_MIB]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [SIZE_MIB]}
size_mib=${2:-${GLIMMERA_BENCH_MIB:-1024}}
glimmera=$(realpath "$build/bin/glimmera")
[ -x "$glimmera" ] || { echo "no $glimmera" >&2; exit 1; }
for tool in hyperfine strace iconv setsid script; do
  command -v "$tool" >/dev/null || { echo "glimmera_vs_cat: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmera-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# ANSI art as such files hold it: colour changes every few characters, code
# page 437 shades and blocks, lines of 80 cells ending in CR LF, and now and
# then a cursor-up or a cleared screen. Then UTF-8 text of the same size.
python3 - "$work" "$size_mib" <<'PY'
import random, sys
work, size = sys.argv[1], int(sys.argv[2]) << 20
random.seed(1993)
glyphs = bytes([0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xC4, 0xCD, 0xBA, 0x20]) + b"ANSI art"
lines = []
for n in range(4096):
    line = bytearray()
    cells = 0
    while cells < 80:
        line += b"\x1b[%d;%d;%dm" % (random.choice((0, 1)), random.randint(30, 37), random.randint(40, 47))
        run = min(random.randint(1, 8), 80 - cells)
        line += bytes(random.choice(glyphs) for _ in range(run))
        cells += run
    if n % 97 == 0:
        line += b"\x1b[A\r"
    if n % 1024 == 0:
        line = b"\x1b[2J\x1b[H" + line
    lines.append(bytes(line) + b"\x1b[0m\r\n")
art = b"".join(lines)
words = "the quick brown fox jumps over the lazy dog caf\u00e9 \u2500\u2500 na\u00efve \u00fcber".split(" ")
text = "".join(" ".join(random.choice(words) for _ in range(12)) + "\n" for _ in range(20000)).encode()
for name, chunk in (("art.ans", art), ("text.txt", text)):
    with open(f"{work}/{name}", "wb") as out:
        written = 0
        while written < size:
            piece = chunk[: size - written]
            if name == "text.txt" and len(piece) < len(chunk):
                # Whole lines: a character cut at the end is no UTF-8.
                piece = piece[: piece.rfind(b"\n") + 1] or b"\n"
            out.write(piece)
            written += len(piece)
PY
art=$work/art.ans
text=$work/text.txt
cat "$art" "$text" > /dev/null  # into the page cache

# The output: the input unchanged, also from a terminal session.
LC_ALL=C setsid -w "$glimmera" "$art" > "$work/out" < /dev/null
LC_ALL=C script -qec "$glimmera $art > $work/out.tty" /dev/null < /dev/null > /dev/null
if ! cmp -s "$work/out" "$art" || ! cmp -s "$work/out.tty" "$art"; then
  echo "glimmera output differs from the input" >&2
  exit 1
fi
rm -f "$work/out" "$work/out.tty"
# UTF-8 text comes out unchanged in a UTF-8 locale.
LC_ALL=C.UTF-8 setsid -w "$glimmera" "$text" < /dev/null | cmp -s - "$text" ||
  { echo "glimmera changed the UTF-8 text" >&2; exit 1; }

# hyperfine <export> <name> <command> <name> <command> [options...]
compare() {
  local export=$1
  shift
  setsid -w hyperfine --style basic --warmup 1 --min-runs 8 --export-json "$export" \
    -n "$1" "$2" -n "$3" "$4" "${@:5}" < /dev/null
}

# The mean of the first command over the second's, from hyperfine's JSON.
ratio() {  # [JSON] [index of the peer, 1 unless given]
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print("%.2f" % (r[0]["mean"]/r[int(sys.argv[2])]["mean"]))' "$1" "${2:-1}"
}
rate() {  # GiB/s of the first command
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print("%.2f" % (int(sys.argv[2])/1024/r[0]["mean"]))' "$1" "$size_mib"
}

# System calls per MiB of a command run with output to $2.
calls_per_mib() {
  local out=$1
  shift
  LC_ALL=C setsid -w strace -c -f -o "$work/strace" "$@" > "$out" < /dev/null
  awk -v mib="$size_mib" '$NF == "total" { printf "%.1f", $(NF-2) / mib }' "$work/strace"
}

echo "glimmera, $size_mib MiB each, no terminal"
compare "$work/null.json" glimmera "LC_ALL=C $glimmera $art" cat "LC_ALL=C cat $art" --output=null
compare "$work/file.json" glimmera "LC_ALL=C $glimmera $art > $work/out.glimmera" \
  cat "LC_ALL=C cat $art > $work/out.cat" \
  --prepare "rm -f $work/out.glimmera $work/out.cat"
compare "$work/append.json" glimmera "LC_ALL=C $glimmera $art >> $work/out.glimmera" \
  cat "LC_ALL=C cat $art >> $work/out.cat" \
  --prepare "rm -f $work/out.glimmera $work/out.cat; touch $work/out.glimmera $work/out.cat"
compare "$work/tty.json" glimmera \
  "LC_ALL=C script -qec '$glimmera $art > $work/out.glimmera' /dev/null < /dev/null > /dev/null" \
  cat "LC_ALL=C script -qec 'cat $art > $work/out.cat' /dev/null < /dev/null > /dev/null" \
  --prepare "rm -f $work/out.glimmera $work/out.cat"
rm -f "$work/out.glimmera" "$work/out.cat"
compare "$work/cp437.json" glimmera "LC_ALL=C.UTF-8 $glimmera $art" \
  iconv "iconv -f CP437 -t UTF-8 $art" --output=null
compare "$work/utf8.json" "glimmera C.UTF-8" "LC_ALL=C.UTF-8 $glimmera $text" \
  "glimmera en_US.UTF-8" "LC_ALL=en_US.UTF-8 $glimmera $text" -n cat "cat $text" --output=null

glimmera_null=$(calls_per_mib /dev/null "$glimmera" "$art")
cat_null=$(calls_per_mib /dev/null cat "$art")
glimmera_file=$(calls_per_mib "$work/out" "$glimmera" "$art")
cat_file=$(calls_per_mib "$work/out" cat "$art")
rm -f "$work/out"

echo
echo "ratios (glimmera / peer, mean wall time, one hyperfine run each):"
printf '  C locale, to /dev/null           / cat    %6s  (goal <= 1.20)\n' "$(ratio "$work/null.json")"
printf '  C locale, to a regular file      / cat    %6s  (goal <= 1.00)\n' "$(ratio "$work/file.json")"
printf '  C locale, appended to a file     / cat    %6s\n' "$(ratio "$work/append.json")"
printf '  C locale, to a file, at a terminal / cat  %6s  (goal <= 1.00)\n' "$(ratio "$work/tty.json")"
printf '  UTF-8, code page 437 converted   / iconv  %6s  glimmera %s GiB/s (goal >= 1)\n' \
  "$(ratio "$work/cp437.json")" "$(rate "$work/cp437.json")"
printf '  C.UTF-8, UTF-8 text unchanged    / cat    %6s  (goal <= 1.50)\n' "$(ratio "$work/utf8.json" 2)"
printf '  en_US.UTF-8, the same            / cat    %6s  (goal <= 1.50)\n' \
  "$(python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print("%.2f" % (r[1]["mean"]/r[2]["mean"]))' "$work/utf8.json")"
echo "system calls per MiB (strace -c):"
printf '  to /dev/null: glimmera %s, cat %s\n' "$glimmera_null" "$cat_null"
printf '  to a file:    glimmera %s, cat %s\n' "$glimmera_file" "$cat_file"
