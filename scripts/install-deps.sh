#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need; only what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev
    libplist-dev libsqlite3-dev
    libgtest-dev libgmock-dev
    fonts-wqy-microhei
    pkexec
    xvfb xauth trayer xdotool
    libglib2.0-bin dbus
    pulseaudio-utils pulseaudio
    desktop-file-utils appstream file
    qt6-translations-l10n qt6-xdgdesktopportal-platformtheme
    udisks2 dosfstools exfatprogs e2fsprogs ntfs-3g btrfs-progs
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Missing packages (${missing[*]}) and no sudo: install them as root." >&2; exit 1; }
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
