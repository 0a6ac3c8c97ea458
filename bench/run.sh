#!/usr/bin/env bash
# Runs every benchmark (bench/<tool>/run.sh) against the given build folder.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
found=0
for script in "$here"/*/run.sh; do
    [ -x "$script" ] || continue
    found=1
    echo "== $(basename "$(dirname "$script")")"
    "$script" "$build"
done
[ $found -eq 1 ] || echo "no benchmarks yet"
