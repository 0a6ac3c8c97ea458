#!/usr/bin/env bash
# The disk inventory: `brindle disks --json` and a screen refresh, on this machine's own disks
# through the resource folder's diskutil, and on a fixed fake diskutil (12 volumes served from
# property lists) that shows our own cost apart from the system's.
#
#   bench/disks/bench_inventory.sh [BUILD] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Milliseconds per run of a command: median, min, max.
measure() {
    local label=$1; shift
    local t=()
    for _ in $(seq "$runs"); do
        local s e
        s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N)
        t+=($(( (e - s) / 1000 )))
    done
    printf '%s\n' "${t[@]}" | sort -n | awk -v label="$label" '{v[NR]=$1} END {
        printf "%s, %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n", label, NR, v[int((NR+1)/2)]/1000, v[1]/1000, v[NR]/1000 }'
}

# The fake: list -plist and info -plist answered from files.
mkdir -p "$work/fake/info" "$work/run"
chmod 700 "$work/run"
{
    echo '<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>AllDisksAndPartitions</key><array>'
    for d in 1 2 3 4; do
        echo "<dict><key>DeviceIdentifier</key><string>disk$d</string><key>Partitions</key><array>"
        for s in 1 2 3; do echo "<dict><key>DeviceIdentifier</key><string>disk${d}s$s</string></dict>"; done
        echo "</array></dict>"
    done
    echo '</array></dict></plist>'
} > "$work/fake/list.plist"
for d in 1 2 3 4; do for s in 1 2 3; do
    eject=$([ "$d" -gt 2 ] && echo true || echo false)
    cat > "$work/fake/info/disk${d}s$s.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>DeviceIdentifier</key><string>disk${d}s$s</string><key>VolumeName</key><string>Volume $d.$s</string>
<key>FilesystemName</key><string>ExFAT</string><key>MountPoint</key><string>/Volumes/V$d$s</string>
<key>Ejectable</key><$eject/><key>TotalSize</key><integer>64000000000</integer>
<key>FreeSpace</key><integer>12000000000</integer><key>DiskUUID</key><string>UUID-$d-$s</string>
</dict></plist>
PLIST
done; done
cat > "$work/fake/diskutil" <<'SCRIPT'
#!/bin/sh
F=$(dirname "$0")
case "$1" in
list) cat "$F/list.plist" ;;
info) cat "$F/info/${3#/dev/}.plist" ;;
esac
SCRIPT
chmod +x "$work/fake/diskutil"

export XDG_RUNTIME_DIR="$work/run"
echo "== fake diskutil (12 volumes)"
measure "brindle disks --json" env BRINDLE_RESOURCE_DIR="$work/fake" "$build/brindle" --platform linux disks --json
"$build/bench/disks/bench_disks_screen" "$work/fake" "$runs"

if [ -x "$build/Resources/diskutil" ]; then
    echo "== this machine (resource folder's diskutil)"
    measure "brindle disks --json" "$build/brindle" --platform linux disks --json
    PATH="$build/Resources:$PATH" "$build/bench/disks/bench_disks_screen" "" "$runs"
else
    echo "== this machine: no diskutil in $build/Resources (built with helpers/diskutil)"
fi
