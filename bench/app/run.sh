#!/usr/bin/env bash
# The app's start and idle cost, on a virtual X display (xvfb-run) with a fixture home folder in a
# temporary folder (never the real one):
#   - start to first painted frame: `brindlemac --first-frame quit` prints the time since main()
#     began; hyperfine times the whole run (process start to exit after that frame), an upper bound;
#   - idle: the app started with every tool created (all ten are made at start), each tool shown
#     once, then resident memory and processor time over IDLE seconds of doing nothing.
#
#   bench/app/run.sh [BUILD_DIR]      Environment: RUNS (default 10), IDLE (default 60 s), BEFORE
#                                     (an older build folder, measured beside), ONLY_IDLE=1 (no
#                                     start-up timing), TOGETHER=1 (with BEFORE and ONLY_IDLE: both
#                                     builds idle at the same time, each on its own display)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-build}"
[[ "$build" = /* ]] || build="$repo/$build"
runs="${RUNS:-10}"
idle="${IDLE:-60}"
before="${BEFORE:-}"

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v xvfb-run >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
if ((${#need[@]})) && [ "$(id -u)" = 0 ]; then
    apt-get install -y -qq "${need[@]}" >/dev/null
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/brindle-app-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# A fixture home: the first-launch page is marked as shown, so no browser is started.
home="$work/home"
mkdir -p "$home/.config/BrindleMac" "$home/.cache" "$home/.local/share" "$work/run"
chmod 700 "$work/run"
printf '[General]\nFristLoad=YES\n' >"$home/.config/BrindleMac/BrindleMac.ini"
fixture_for() { # HOME RUNTIME_DIR: the environment the app runs in
    fixture=(env HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_CACHE_HOME="$1/.cache"
             XDG_DATA_HOME="$1/.local/share" XDG_RUNTIME_DIR="$2" DBUS_SESSION_BUS_ADDRESS=disabled:)
}
fixture_for "$home" "$work/run"

measure() { # name app
    local name="$1" app="$2"
    echo "== $name: $app"
    [ -n "${ONLY_IDLE:-}" ] || startup "$app"
    idle "$app"
}

startup() { # app
    local app="$1"
    # Inside one X server for all runs, so only our start is timed.
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        set -e
        runs=$1; shift
        "$@" --first-frame quit 2>&1 >/dev/null | grep "first frame" || echo "(no first-frame line: an older build?)"
        for _ in $(seq 5); do "$@" --first-frame quit 2>&1 >/dev/null | grep -o "[0-9]* ms"; done |
            sort -n | sed -n 3p | sed "s/^/in-process, median of 5: /"
        out=$(mktemp)
        hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$out" "$* --first-frame quit" >/dev/null 2>&1
        python3 -c "import json,sys; r=json.load(open(sys.argv[1]))[\"results\"][0]; print(\"process start to exit after the first frame: median %.0f ms (mean %.0f ± %.0f ms)\" % (r[\"median\"]*1e3, r[\"mean\"]*1e3, r[\"stddev\"]*1e3))" "$out"
        rm -f "$out"
    ' _ "$runs" "${fixture[@]}" "$app" || echo "(start-up timing failed)"
}

idle() { # app
    local app="$1"
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        set -e
        idle=$1; shift
        "$@" >/dev/null 2>&1 &
        pid=$!
        trap "kill $pid 2>/dev/null || true" EXIT
        sleep 5
        # Show every tool once: a click on each of the ten cells of the navigation column (their
        # places in the window, in points, by the fixed design).
        win=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
        for y in 98 136 174 212 289 327 365 442 480 518 98; do
            xdotool mousemove --window "$win" 90 "$y" click 1
            sleep 0.5
        done
        sleep 5
        ticks() { awk "{print \$14 + \$15}" "/proc/$pid/stat"; }
        t0=$(ticks); s0=$(date +%s.%N)
        sleep "$idle"
        t1=$(ticks); s1=$(date +%s.%N)
        hz=$(getconf CLK_TCK)
        rss=$(awk "/VmRSS/ {print \$2}" "/proc/$pid/status")
        hwm=$(awk "/VmHWM/ {print \$2}" "/proc/$pid/status")
        awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" -v rss="$rss" -v hwm="$hwm" "BEGIN {
            printf \"idle over %.0f s: %.3f %% of one core, resident %.1f MB (peak %.1f MB)\n\", e - s, (b - a) / hz / (e - s) * 100, rss / 1024, hwm / 1024 }"
    ' _ "$idle" "${fixture[@]}" "$app"
}

if [ -n "${TOGETHER:-}" ] && [ -n "$before" ] && [ -n "${ONLY_IDLE:-}" ]; then
    # Side by side: the same load on both, each with a fixture home of its own.
    cp -a "$work/home" "$work/home-before"
    cp -a "$work/run" "$work/run-before"
    fixture_for "$work/home-before" "$work/run-before"
    idle "$before/brindlemac" >"$work/before.txt" 2>&1 &
    sleep 2 # xvfb-run -a picks a free display number: not both the same one
    fixture_for "$home" "$work/run"
    idle "$build/brindlemac" >"$work/after.txt" 2>&1
    wait
    echo "== brindlemac: $build/brindlemac"; cat "$work/after.txt"
    echo "== brindlemac (before): $before/brindlemac"; cat "$work/before.txt"
    exit 0
fi
measure brindlemac "$build/brindlemac"
[ -n "$before" ] && measure "brindlemac (before)" "$before/brindlemac"
exit 0
