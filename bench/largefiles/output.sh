#!/usr/bin/env bash
# What writing the whole size tree costs: `brindle sizes` printing every entry (JSON and plain
# text) against the same scan printing one line. Output rate = output bytes ÷ (time of the full
# command − time of the scan alone); medians of hyperfine runs, warm cache.
#
#   bench/largefiles/output.sh [BUILD_DIR] [TREE]   (TREE: default /tmp/brindle-bench-tree, made
#                                                    by bench/largefiles/run.sh)
# Environment: RUNS (default 10), BEFORE (an older brindle, timed beside and compared byte for byte).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-build}"
[[ "$build" = /* ]] || build="$repo/$build"
brindle="$build/brindle"
tree="${2:-${BENCH_TREE:-/tmp/brindle-bench-tree}}"
runs="${RUNS:-10}"
before="${BEFORE:-}"
[ -d "$tree" ] || { echo "no tree at $tree: run bench/largefiles/run.sh first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

all=(--top 2147483647 --depth 2147483647)
echo "== $tree: $(find "$tree" -mindepth 1 | wc -l) entries, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
json_bytes=$("$brindle" sizes --json "$tree" | wc -c)
text_bytes=$("$brindle" sizes "${all[@]}" "$tree" | wc -c)
echo "output: JSON $json_bytes bytes, plain text $text_bytes bytes"
if [ -n "$before" ]; then
    for args in "--json" "${all[*]}"; do
        # shellcheck disable=SC2086
        if cmp -s <("$before" sizes $args "$tree") <("$brindle" sizes $args "$tree"); then
            echo "output of sizes $args identical to $before"
        else
            echo "OUTPUT OF sizes $args DIFFERS FROM $before"
        fi
    done
fi

cmds=(-n scan "$brindle sizes --top 1 $tree"
      -n json "$brindle sizes --json $tree"
      -n text "$brindle sizes ${all[*]} $tree")
[ -n "$before" ] && cmds+=(-n "json (before)" "$before sizes --json $tree"
                           -n "text (before)" "$before sizes ${all[*]} $tree")
hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/out.json" "${cmds[@]}" >/dev/null
python3 - "$work/out.json" "$json_bytes" "$text_bytes" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
size = {"json": int(sys.argv[2]), "text": int(sys.argv[3])}
scan = results["scan"]["median"]
print("| command | median [s] | mean ± σ [s] | × scan alone | output rate |")
print("|---|---:|---:|---:|---:|")
for name, r in results.items():
    kind = name.split()[0]
    rate = ""
    if kind in size:
        extra = r["median"] - scan
        rate = "%.0f MB/s" % (size[kind] / extra / 1e6) if extra > 0 else "(within noise)"
    print("| %s | %.3f | %.3f ± %.3f | %.2f | %s |" % (name, r["median"], r["mean"], r["stddev"], r["median"] / scan, rate))
PY
