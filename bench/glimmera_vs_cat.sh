#!/usr/bin/env bash
# GLIMMERA against cat: both copy a 1 GiB file of ANSI text to a file, with
# no terminal to prompt on (a new session without a controlling terminal).
# Prints the two times and their ratio; GLIMMERA should take at most twice
# as long as cat. The output must be the clear-screen sequence followed by
# the input, byte for byte.
#
# cat copies inside the kernel (copy_file_range) and never sees the bytes;
# GLIMMERA has to read every byte into memory and write it out again. For
# that cost alone, dd with 128 KiB blocks (a plain read and write loop) is
# shown too.
#
#   bench/glimmera_vs_cat.sh BUILD_DIR [SIZE_MIB]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [SIZE_MIB]}
size_mib=${2:-1024}
glimmera=$build/bin/glimmera
[ -x "$glimmera" ] || { echo "no $glimmera" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmera-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# ANSI art as such files hold it: colour changes every few characters, code
# page 437 shades and blocks, lines of 80 cells ending in CR LF, and now and
# then a cursor-up or a cleared screen.
python3 - "$work/art.ans" "$size_mib" <<'PY'
import random, sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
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
chunk = b"".join(lines)
with open(path, "wb") as out:
    written = 0
    while written < size:
        piece = chunk[: size - written]
        out.write(piece)
        written += len(piece)
PY

seconds() {  # runs "$@" with output to $work/out, prints the elapsed seconds
  local start end
  rm -f "$work/out"
  sync  # no write-back of an earlier run's output during this one
  start=$(date +%s.%N)
  "$@" > "$work/out" < /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

cat "$work/art.ans" > /dev/null  # into the page cache for both
cat_time=$(seconds cat "$work/art.ans")
dd_time=$(seconds dd if="$work/art.ans" bs=128K status=none)
glimmera_time=$(seconds setsid -w "$glimmera" "$work/art.ans")

# The output: ESC [2J, then the input unchanged.
if [ "$(head -c 4 "$work/out" | od -An -c | tr -d ' ')" != '033[2J' ] ||
   ! cmp -s -i 4:0 "$work/out" "$work/art.ans"; then
  echo "glimmera output differs from the input" >&2
  exit 1
fi
rm -f "$work/out"

printf 'glimmera vs cat, %d MiB of ANSI text to a file, no terminal\n' "$size_mib"
printf '  cat       %6.3f s\n' "$cat_time"
printf '  dd        %6.3f s   (read and write in 128 KiB blocks)\n' "$dd_time"
printf '  glimmera  %6.3f s\n' "$glimmera_time"
printf '  ratio glimmera / cat  %6.2f (target: at most 2.00)\n' "$(echo "$glimmera_time / $cat_time" | bc -l)"
printf '  ratio glimmera / dd   %6.2f\n' "$(echo "$glimmera_time / $dd_time" | bc -l)"
