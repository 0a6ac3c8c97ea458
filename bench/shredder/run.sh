#!/usr/bin/env bash
# One-pass secure erase of a large file against the device's sequential write speed.
#
#   bench/shredder/run.sh [BUILD_DIR] [SIZE_MIB]
#
# The file lives in a temporary folder under $BENCH_DIR (default: the build folder, so it sits on
# a real disk rather than a RAM-backed /tmp). The peers are dd overwriting the same file in place
# with conv=notrunc,fdatasync, once from /dev/zero and once from random data already in memory
# (virtual and compressing disks store zeros faster than random data, and srm's one pass is
# random). srm -fs writes one random pass and syncs it. Everything is timed to the end of its
# sync, so the page cache flatters none of them. Run it on an idle machine, a few times.
set -euo pipefail

build=${1:-build}
size_mib=${2:-1024}
srm="$build/Resources/srm"
[ -x "$srm" ] || { echo "no srm at $srm: build first" >&2; exit 1; }

dir=$(mktemp -d "${BENCH_DIR:-$build}/shred-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
file="$dir/large.bin"

now() { date +%s.%N; }
# The rate of writing the file between two times from now().
rate() { awk -v mib="$size_mib" -v a="$1" -v b="$2" 'BEGIN { s = b - a; printf "%.0f MB/s (%.2f s)", mib * 1.048576 / s, s }'; }

echo "file system: $(stat -f -c %T "$dir"), file: $size_mib MiB"
dd if=/dev/zero of="$file" bs=4M count=$((size_mib / 4)) conv=fdatasync status=none

head -c $((size_mib * 1048576)) /dev/urandom >"$dir/random.src"
cat "$dir/random.src" >/dev/null

t0=$(now)
dd if=/dev/zero of="$file" bs=4M count=$((size_mib / 4)) conv=notrunc,fdatasync status=none
t1=$(now)
echo "dd  zeros,  conv=notrunc,fdatasync:    $(rate "$t0" "$t1")"

t0=$(now)
dd if="$dir/random.src" of="$file" bs=4M count=$((size_mib / 4)) conv=notrunc,fdatasync status=none
t1=$(now)
echo "dd  random, conv=notrunc,fdatasync:    $(rate "$t0" "$t1")"

# The pass ends when srm reports it (after its fdatasync); removing the file then frees its
# blocks, which the dd peers never do.
t0=$(now)
"$srm" -fsv "$file" | while read -r line; do
    case "$line" in *"pass 1/1"*) echo "$(now)" >"$dir/pass-end" ;; esac
done
t1=$(now)
echo "srm -fs, the random pass:              $(rate "$t0" "$(cat "$dir/pass-end")")"
echo "srm -fs, pass and removal:             $(rate "$t0" "$t1")"

dd if=/dev/zero of="$file" bs=4M count=$((size_mib / 4)) conv=fdatasync status=none
t0=$(now)
"$srm" -fsvrz "$file" >/dev/null
t1=$(now)
echo "srm -fsvrz (random + zeros, removed):  $(rate "$t0" "$t1") per file"
