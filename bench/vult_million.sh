#!/usr/bin/env bash
# A sorted VULT listing of 1,000,000 files against `ls -lR` on the same
# generated tree, output to a file: wall time from one hyperfine run holding
# both commands, and peak memory (maximum resident set, /usr/bin/time -v).
# Two trees of the same million files:
#   flat    one directory of 1,000,000 files
#   nested  1,000 directories of 1,000 files
# ls -lR sorts one directory at a time, so over the nested tree it never holds
# more than 1,000 entries, while a sorted listing of the whole tree holds every
# record at once: there the memory ratio shows that cost, not a leak.
#
#   bench/vult_million.sh [build directory]     (default: build)
#   VULT_MILLION_FILES=100000 bench/vult_million.sh     a smaller run
# The trees go under $TMPDIR (default /tmp) and are removed afterwards.
set -euo pipefail

build=${1:-build}
vult=$(realpath -m "$build/bin/vult")
[ -x "$vult" ] || { echo "vult_million: no $vult (build it first)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing: scripts/install-deps" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: scripts/install-deps" >&2; exit 1; }
files=${VULT_MILLION_FILES:-1000000}

work=$(mktemp -d "${TMPDIR:-/tmp}/vult_million.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C TZ=UTC

# The generator: DIRS directories of FILES empty or small files each, names of
# 8 hex digits with a mix of extensions, made with openat() in one process
# (a shell loop would take minutes).
cat > "$work/generate.cpp" <<'EOF'
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const long dirs = atol(argv[2]), files = atol(argv[3]);
  if (mkdir(argv[1], 0755) != 0) return perror(argv[1]), 1;
  const int root = open(argv[1], O_RDONLY | O_DIRECTORY);
  static const char* const kExtensions[] = {".txt", ".c", ".h", ".dat", ".exe", ".bat", ".html", ""};
  char name[64];
  for (long d = 0; d < dirs; ++d) {
    snprintf(name, sizeof name, "dir%04ld", d);
    if (mkdirat(root, name, 0755) != 0) return perror(name), 1;
    const int dir = openat(root, name, O_RDONLY | O_DIRECTORY);
    for (long f = 0; f < files; ++f) {
      const unsigned long n = static_cast<unsigned long>(d * files + f);
      const unsigned long mixed = (n * 2654435761ul) % 4294967291ul;
      snprintf(name, sizeof name, "%08lx%s", mixed, kExtensions[n % 8]);
      const int fd = openat(dir, name, O_CREAT | O_WRONLY | O_EXCL, 0644);
      if (fd < 0) return perror(name), 1;
      if (n % 3 == 0 && write(fd, name, 8) != 8) return perror(name), 1;
      close(fd);
    }
    close(dir);
  }
  return 0;
}
EOF
"${CXX:-c++}" -O2 -o "$work/generate" "$work/generate.cpp"

# peak_kib <output file> <command...>: the command's maximum resident set.
peak_kib() {
  local output=$1
  shift
  /usr/bin/time -v -o "$work/time" "$@" > "$output" 2>/dev/null
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time"
}

# mean_seconds <hyperfine json> <index>
mean_seconds() {
  awk -v want="$2" '/"mean":/ { gsub(/[ ,]/, ""); split($0, f, ":"); if (n++ == want) print f[2] }' "$1"
}

compare() {  # label, directories, files per directory
  local label=$1 dirs=$2 per=$3 tree="$work/tree"
  "$work/generate" "$tree" "$dirs" "$per"
  (cd "$tree" && hyperfine --warmup 1 --runs 3 --export-json "$work/times.json" \
    -n "vult /s" "$vult /s > $work/vult.out" \
    -n "ls -lR" "ls -lR > $work/ls.out" > "$work/hyperfine.log" 2>&1)
  local vult_s ls_s vult_kib ls_kib listed
  vult_s=$(mean_seconds "$work/times.json" 0)
  ls_s=$(mean_seconds "$work/times.json" 1)
  vult_kib=$(cd "$tree" && peak_kib "$work/vult.out" "$vult" /s)
  ls_kib=$(cd "$tree" && peak_kib "$work/ls.out" ls -lR)
  listed=$(tr '\r' '\n' < "$work/vult.out" | grep -c ' dir[0-9]*[/\\]' || true)
  awk -v l="$label" -v n="$listed" -v vs="$vult_s" -v ls="$ls_s" -v vk="$vult_kib" -v lk="$ls_kib" 'BEGIN {
    printf "%-7s %8d files listed  time %7.3f s / %7.3f s = %5.2f   peak %8d KiB / %8d KiB = %6.2f\n",
           l, n, vs, ls, vs / ls, vk, lk, vk / lk }'
  rm -rf "$tree"
}

echo "VULT sorted listing of $files files against ls -lR (vult / ls): $(nproc) CPUs, $(uname -r)"
compare flat 1 "$files"
compare nested 1000 $((files / 1000))
