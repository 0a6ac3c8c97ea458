#!/usr/bin/env bash
# The Linux diskutil on this machine: "list -plist" alone, and a whole inventory pass as the disk
# manager makes it (one list, then one "info -plist /dev/ID" per device), against the lsblk run
# each of them starts.
#
#   bench/disks/run.sh [BUILD_DIR] [RUNS]
#
# Prints the median and the slowest of RUNS runs in milliseconds. Read-only: nothing is mounted,
# unmounted or written. Run it on an idle machine.
set -euo pipefail

build=${1:-build}
runs=${2:-20}
diskutil="$build/Resources/diskutil"
[ -x "$diskutil" ] || { echo "no diskutil at $diskutil: build first" >&2; exit 1; }

now() { date +%s%N; }
# Runs "$@" $runs times; prints "median / slowest" in milliseconds.
measure() {
    local times=() t0 t1
    for _ in $(seq "$runs"); do
        t0=$(now)
        "$@" >/dev/null
        t1=$(now)
        times+=($(((t1 - t0) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%6.1f ms median, %6.1f ms slowest\n", a[int((NR + 1) / 2)] / 1000, a[NR] / 1000 }'
}

ids=$("$diskutil" list -plist | sed -n '/<key>AllDisks<\/key>/,/<\/array>/s/.*<string>\(.*\)<\/string>.*/\1/p')
inventory() {
    "$diskutil" list -plist
    for id in $ids; do "$diskutil" info -plist "/dev/$id"; done
}

echo "devices: $(echo $ids | wc -w) ($(echo $ids)), $runs runs each"
echo "lsblk --json --bytes --output-all:  $(measure lsblk --json --bytes --output-all)"
echo "diskutil list -plist:               $(measure "$diskutil" list -plist)"
echo "inventory (list + info per device): $(measure inventory)"
