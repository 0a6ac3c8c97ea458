#!/usr/bin/env bash
# Size-tree benchmark: `brindle sizes` against du, ncdu and gdu on a synthetic tree of about half a
# million small files in nested folders, and on /usr. Times from one hyperfine run per tree (warm
# cache), peak memory from /usr/bin/time -v.
#
#   bench/largefiles/run.sh [BUILD_DIR]        (default: build)
#
# Environment: BENCH_TREE (where the synthetic tree lives, default /tmp/brindle-bench-tree; it is
# made once and reused), RUNS (hyperfine runs, default 10), OUT (results folder, default
# bench/largefiles/results).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-build}"
[[ "$build" = /* ]] || build="$repo/$build"
brindle="$build/brindle"
tree="${BENCH_TREE:-/tmp/brindle-bench-tree}"
runs="${RUNS:-10}"
out="${OUT:-$here/results}"
mkdir -p "$out"

# The peers are benchmark-only: install them from Debian when missing.
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v ncdu >/dev/null || need+=(ncdu)
command -v gdu >/dev/null || need+=(gdu)
[ -x /usr/bin/time ] || need+=(time)
if ((${#need[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq "${need[@]}"
fi
[ -x "$brindle" ] || { echo "build first: $brindle is missing" >&2; exit 1; }

# 10 x 10 x 10 folders (1,110 folders), 509 files in each of the 1,000 deepest and 10 in the others:
# 511,210 entries below the root. Sizes 0..4095 bytes, written as holes (no data blocks).
if [ ! -f "$tree.complete" ]; then
    echo "making the synthetic tree in $tree ..."
    rm -rf "$tree" "$tree.complete"
    python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
n = 0
def files(d, count):
    global n
    for i in range(count):
        p = os.path.join(d, "file_%05d.dat" % i)
        with open(p, "wb") as f:
            f.truncate((n * 2654435761) % 4096)
        n += 1
os.makedirs(root)
for a in range(10):
    for b in range(10):
        for c in range(10):
            leaf = os.path.join(root, "dir_%02d" % a, "sub_%02d" % b, "leaf_%02d" % c)
            os.makedirs(leaf)
            files(leaf, 509)
        files(os.path.join(root, "dir_%02d" % a, "sub_%02d" % b), 10)
    files(os.path.join(root, "dir_%02d" % a), 10)
PY
    touch "$tree.complete"
fi
empty="$(mktemp -d)"
trap 'rm -rf "$empty"' EXIT

cores="$(nproc)"
entries() { find "$1" -mindepth 1 | wc -l; }

bench() { # name dir
    local name="$1" dir="$2"
    local n
    n="$(entries "$dir")"
    echo "== $name: $dir ($n entries, $cores cores)"
    local cmds=(
        "du -sb $dir"
        "ncdu -0 -o /dev/null $dir"
        "gdu -n $dir"
        "taskset -c 0 gdu -n $dir"
        "$brindle sizes $dir"
        "$brindle sizes --threads 1 $dir"
        "taskset -c 0 $brindle sizes --threads 1 $dir"
    )
    hyperfine --style basic --warmup 2 --runs "$runs" --ignore-failure \
        --export-markdown "$out/$name-time.md" "${cmds[@]}"
    {
        echo "| command | peak RSS (KB) | RSS on an empty folder (KB) | bytes per entry |"
        echo "|---|---|---|---|"
        for c in "${cmds[@]}"; do
            local e="${c//$dir/$empty}"
            local peak base
            peak="$(/usr/bin/time -v sh -c "$c >/dev/null" 2>&1 | awk -F': ' '/Maximum resident/ {print $2}')"
            base="$(/usr/bin/time -v sh -c "$e >/dev/null" 2>&1 | awk -F': ' '/Maximum resident/ {print $2}')"
            echo "| \`$c\` | $peak | $base | $(( (peak - base) * 1024 / n )) |"
        done
    } | tee "$out/$name-memory.md"
}

bench synthetic "$tree"
bench usr /usr
echo "results in $out"

# What writing the whole tree costs beside the scan alone.
"$here/output.sh" "$build" "$tree"
