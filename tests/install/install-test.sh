#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR with prefix /usr and checks the result is a desktop
# program that runs from there: its resource folder complete with working helpers, desktop entry,
# AppStream data, icons, a polkit policy naming the installed helper, and an app that reads its
# resources from the installed folder, not from the build tree.
#
#   install-test.sh BUILD_DIR BUILD_RESOURCE_DIR
set -euo pipefail
build=$1
resources=$2

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR=$root cmake --install "$build" --prefix /usr >"$tmp/install.log" ||
    { cat "$tmp/install.log" >&2; exit 1; }
share=$root/usr/share

for exe in brindlemac brindle; do
    [ -x "$root/usr/bin/$exe" ] || fail "usr/bin/$exe missing or not executable"
done

# Everything the build puts in its resource folder, with its executable bit.
installed=$share/brindlemac
for file in "$resources"/*; do
    name=$(basename "$file")
    if [ ! -f "$installed/$name" ]; then
        fail "resource $name not installed"
    elif [ -x "$file" ] && [ ! -x "$installed/$name" ]; then
        fail "helper $name lost its executable bit"
    fi
done
for helper in adminrm srm; do
    [ -x "$installed/$helper" ] || fail "helper $helper missing"
done

policy=$share/polkit-1/actions/org.brindlemac.adminrm.policy
grep -qF '<annotate key="org.freedesktop.policykit.exec.path">/usr/share/brindlemac/adminrm</annotate>' "$policy" ||
    fail "polkit policy does not name the installed helper"
grep -q 'xml:lang="zh_CN">[^<]*管理员权限' "$policy" || fail "polkit policy has no Chinese message"

desktop=$share/applications/org.brindlemac.BrindleMac.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
grep -qx 'Name=BrindleMac管家' "$desktop" || fail "desktop entry lacks the Chinese name"
appstreamcli validate --no-net "$share/metainfo/org.brindlemac.BrindleMac.metainfo.xml" ||
    fail "appstreamcli validate"

for size in 16 22 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x$size/apps/brindlemac.png
    file -b "$icon" 2>/dev/null | grep -q "^PNG image data, $size x $size," || fail "icon ${size}x$size"
done
[ -f "$share/icons/hicolor/scalable/apps/brindlemac.svg" ] || fail "scalable icon missing"

# Runs the installed app as a user would: no resource override, a home of its own, no display.
run_installed() {
    env -u BRINDLE_RESOURCE_DIR HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
        XDG_DATA_HOME="$tmp/home/.local/share" XDG_CACHE_HOME="$tmp/home/.cache" \
        XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen \
        "$root/usr/bin/brindlemac" --screenshot "$1" 2>"$2"
}
mkdir -p "$tmp/home" "$tmp/runtime" && chmod 700 "$tmp/runtime"

# Where it looks: with a resource taken away, it names the installed folder as the one it read.
mv "$installed/StringMessage.plist" "$tmp/StringMessage.plist"
run_installed "$tmp/missing.png" "$tmp/missing.err" || true
mv "$tmp/StringMessage.plist" "$installed/StringMessage.plist"
grep -qF "read resource failed: $installed/StringMessage.plist" "$tmp/missing.err" ||
    { cat "$tmp/missing.err" >&2; fail "the installed app does not read its resources from $installed"; }

if run_installed "$tmp/shot.png" "$tmp/shot.err"; then
    file -b "$tmp/shot.png" 2>/dev/null | grep -q '^PNG image data' || fail "screenshot is not a PNG"
    ! grep -q 'read resource failed' "$tmp/shot.err" || { cat "$tmp/shot.err" >&2; fail "resources not found"; }
else
    cat "$tmp/shot.err" >&2
    fail "the installed app's screenshot run failed"
fi
"$root/usr/bin/brindle" --help >/dev/null || fail "the installed brindle does not run"

[ "$failures" -eq 0 ] || exit 1
echo "installed and ran from $root"
