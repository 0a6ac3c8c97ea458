#!/usr/bin/env bash
# Builds the Debian package from the build folder into a temporary folder and reads it back with
# dpkg-deb: its control fields, dependencies and contents.
#
#   package-test.sh BUILD_DIR
set -euo pipefail
build=$1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; exit 1; }
debs=("$tmp"/brindlemac_*.deb)
[ -f "${debs[0]}" ] || { cat "$tmp/cpack.log" >&2; echo "FAIL: no brindlemac_*.deb" >&2; exit 1; }
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = brindlemac ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "section"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"

# Libraries found by shlibdeps, and what is needed at run time without being linked.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libc6 libqt6widgets6 libqt6svg6 libqt6dbus6 libplist3 \
    pkexec fonts-wqy-microhei qt6-qpa-plugins; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep"
done

# The disk manager's tools: recommended, so a minimal install can leave them out.
recommends=$(dpkg-deb -f "$deb" Recommends)
for dep in udisks2 dosfstools exfatprogs e2fsprogs; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$recommends" || fail "Recommends lacks $dep"
done

dpkg-deb -c "$deb" >"$tmp/contents"
expect() { # MODE PATH
    grep -Eq "^$1 .* \./$2\$" "$tmp/contents" || fail "package lacks $2 ($1)"
}
expect -rwxr-xr-x usr/bin/brindlemac
expect -rwxr-xr-x usr/bin/brindle
expect -rwxr-xr-x usr/share/brindlemac/adminrm
expect -rwxr-xr-x usr/share/brindlemac/srm
expect -rwxr-xr-x usr/share/brindlemac/diskutil
expect -rw-r--r-- usr/share/brindlemac/StringMessage.plist
expect -rw-r--r-- usr/share/applications/org.brindlemac.BrindleMac.desktop
expect -rw-r--r-- usr/share/metainfo/org.brindlemac.BrindleMac.metainfo.xml
expect -rw-r--r-- usr/share/icons/hicolor/256x256/apps/brindlemac.png
expect -rw-r--r-- usr/share/icons/hicolor/scalable/apps/brindlemac.svg
expect -rw-r--r-- usr/share/polkit-1/actions/org.brindlemac.adminrm.policy
! grep -Eq ' \./usr/local/' "$tmp/contents" || fail "files under usr/local"

dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/polkit-1/actions/org.brindlemac.adminrm.policy |
    grep -qF '<annotate key="org.freedesktop.policykit.exec.path">/usr/share/brindlemac/adminrm</annotate>' ||
    fail "the packaged polkit policy does not name /usr/share/brindlemac/adminrm"

[ "$failures" -eq 0 ] || { cat "$tmp/contents" >&2; exit 1; }
echo "$(basename "$deb") checked"
