#!/usr/bin/env bash
# Runs every fuzz target of a build folder (make fuzz) for FUZZ_SECONDS each, JOBS at a time. Each
# starts from its checked-in seeds (fuzz/corpus/NAME) plus what earlier runs found (kept in the build
# folder, never written back to the seeds). Fails when any target finds a crash, a leak or a hang;
# the input that did it is left in BUILD/fuzz-work/NAME/ and its log names it.
#
#   scripts/fuzz.sh [BUILD] [NAME...]     (BUILD defaults to build-fuzz; NAMEs to every target)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build-fuzz}" && pwd)
shift || true
seconds=${FUZZ_SECONDS:-30}
jobs=${JOBS:-3}

if [ $# -gt 0 ]; then
    names=("$@")
else
    names=()
    for f in "$build"/fuzz/fuzz_*; do
        [ -f "$f" ] && [ -x "$f" ] && names+=("$(basename "$f" | sed 's/^fuzz_//')")
    done
fi
[ ${#names[@]} -gt 0 ] || { echo "No fuzz targets in $build/fuzz: build them with make fuzz." >&2; exit 1; }

# File-reading targets write their inputs to a scratch folder: keep it in memory.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
    local name=$1 work="$build/fuzz-work/$1"
    mkdir -p "$work/corpus"
    local seeds="$src/fuzz/corpus/$name"
    [ -d "$seeds" ] || seeds=""
    if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" $seeds >"$work/log" 2>&1; then
        local runs
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
        echo "$name: ${runs:-?} runs, no crash"
    else
        echo "$name: FAILED (log: $work/log)"
        grep -m1 -E "ERROR: |runtime error|Test unit written" "$work/log" || true
        return 1
    fi
}
export -f run_one
export build src seconds

printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}
