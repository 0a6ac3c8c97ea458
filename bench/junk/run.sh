#!/usr/bin/env bash
# Junk scan speed: `brindle junk --json` against `du -sb` over the same locations, on a home
# folder whose ~/.cache holds FILES files (default 100000) in a temporary folder.
#
#   bench/junk/run.sh [BUILD_DIR] [FILES]
#
# Both tools read warm caches (the tree is made just before); each is run RUNS times (default 5)
# and the median wall time is reported.
set -euo pipefail

build=${1:-build}
files=${2:-100000}
runs=${RUNS:-5}
brindle="$build/brindle"
[ -x "$brindle" ] || { echo "no $brindle: build first (cmake --build $build)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brindle-junk-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
home="$work/home"

# A cache shaped like a desktop's: 50 applications, nested folders, files of a few hundred
# bytes to a few hundred kilobytes.
python3 - "$home/.cache" "$files" <<'PY'
import os, random, sys
root, total = sys.argv[1], int(sys.argv[2])
random.seed(7)
apps, per_dir = 50, 100
made = 0
while made < total:
    for a in range(apps):
        if made >= total:
            break
        d = os.path.join(root, f"app{a:02d}", f"d{made // (apps * per_dir):03d}", f"s{made % 7}")
        os.makedirs(d, exist_ok=True)
        for k in range(min(per_dir, total - made)):
            with open(os.path.join(d, f"f{made}-{k}"), "wb") as f:
                f.write(b"x" * random.choice((200, 800, 4000, 30000, 200000 // 4)))
        made += min(per_dir, total - made)
PY
count=$(find "$home/.cache" -type f | wc -l)

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
timeit() { # prints the wall time of "$@" in seconds
    local t0 t1
    t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.4f\n", b - a}'
}

scan() { env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" "$brindle" junk --json; }
# The locations the scan measures, as du sees them: every entry of ~/.cache (the rest of the
# table is empty in this home).
dus() { du -sb "$home"/.cache/*; }

scan >/dev/null; dus >/dev/null # warm up
b=$(for _ in $(seq "$runs"); do timeit scan; done | median)
d=$(for _ in $(seq "$runs"); do timeit dus; done | median)
printf 'files in ~/.cache: %s\n' "$count"
printf 'brindle junk --json: %.3f s (median of %s)\n' "$b" "$runs"
printf 'du -sb:              %.3f s (median of %s)\n' "$d" "$runs"
awk -v b="$b" -v d="$d" 'BEGIN {printf "ratio brindle/du:    %.2f\n", b / d}'
