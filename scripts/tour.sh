#!/usr/bin/env bash
# A tour of the app as a user sees it: a fixture home folder in a temporary folder (never the real
# one) with data for every tool, the app on a virtual X display (Xvfb + openbox), clicks and keys
# from xdotool and captures of the whole screen with ImageMagick's import.
#
#   scripts/tour.sh [BUILD_DIR] [OUT_DIR]      default: build, ./tour-shots
#   scripts/tour.sh --fixture DIR              only lays the fixture home out in DIR
#
# Environment: KEEP=1 keeps the fixture folder; DARK=1 runs the tour in the dark look as well.
# Settings go to a key file of the fixture (GSETTINGS_BACKEND=keyfile), the session bus is off.
#
# Nothing outside the fixture is changed: the tour removes only fixture files, kills only a process
# of its own, and looks at the disk manager, the uninstaller's removal and the quick actions without
# acting. Run as root, it runs the app as the user "nobody", who owns the fixture and nothing else,
# so that a stray click or key cannot reach the system's files.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"

# Writes SIZE bytes of repeatable data to FILE.
blob() { head -c "$2" /dev/zero | tr '\0' "${3:-x}" >"$1"; }

make_fixture() { # ROOT
    local root="$1" h="$1/home"
    mkdir -p "$h/.config/BrindleMac" "$h/.cache" "$h/.local/share/applications" "$h/.local/state" "$root/run" \
        "$root/sys/autostart" "$h/.config/autostart" "$h/Desktop" "$h/Downloads"
    chmod 700 "$root/run"
    printf '[General]\nFristLoad=YES\n' >"$h/.config/BrindleMac/BrindleMac.ini"

    # Junk: application caches, a thumbnail cache, the trash.
    local app
    for app in fontconfig thumbnails pip npm-cache vlc; do
        mkdir -p "$h/.cache/$app"
        for i in 1 2 3; do blob "$h/.cache/$app/cache-$i.bin" $((RANDOM % 300000 + 20000)); done
    done
    mkdir -p "$h/.local/share/Trash/files" "$h/.local/share/Trash/info"
    blob "$h/.local/share/Trash/files/旧报告.docx" 180000
    blob "$h/.local/share/Trash/files/截图 2026-11-02.png" 420000
    blob "$h/.xsession-errors.old" 12000

    # Duplicates and large files in one folder of documents.
    local docs="$h/Documents"  # typed into the folder chooser: ASCII
    mkdir -p "$docs/照片" "$docs/备份/照片" "$docs/视频" "$docs/项目"
    for i in 1 2 3 4; do
        blob "$docs/照片/IMG_00$i.jpg" $((150000 * i)) "$i"
        cp "$docs/照片/IMG_00$i.jpg" "$docs/备份/照片/IMG_00$i.jpg"
    done
    cp "$docs/照片/IMG_001.jpg" "$docs/照片/IMG_001 副本.jpg"
    blob "$docs/项目/说明.txt" 4000 a
    cp "$docs/项目/说明.txt" "$docs/备份/说明.txt"
    blob "$docs/视频/会议录像.mp4" 62000000 v
    blob "$docs/视频/旅行.mov" 48000000 w
    blob "$docs/备份/系统镜像.iso" 75000000 i
    blob "$h/Downloads/安装包.tar.gz" 55000000 t

    # Files to shred.
    mkdir -p "$h/Private/旧合同"
    blob "$h/Private/工资单.xlsx" 800000 s
    blob "$h/Private/身份证扫描.pdf" 1500000 p
    blob "$h/Private/旧合同/合同.doc" 300000 c

    # Autostart entries: the user's and one of the "system" (a fixture folder, see XDG_CONFIG_DIRS).
    local bin="$root/bin"
    mkdir -p "$bin"
    for p in syncthing redshift-gtk nextcloud; do printf '#!/bin/sh\nexit 0\n' >"$bin/$p"; chmod +x "$bin/$p"; done
    printf '[Desktop Entry]\nType=Application\nName=Syncthing\nName[zh_CN]=Syncthing 同步\nExec=syncthing -no-browser\nIcon=network-workgroup\n' \
        >"$h/.config/autostart/syncthing.desktop"
    printf '[Desktop Entry]\nType=Application\nName=Redshift\nName[zh_CN]=色温调节\nExec=redshift-gtk\nIcon=weather-clear-night\nX-GNOME-Autostart-enabled=false\n' \
        >"$h/.config/autostart/redshift-gtk.desktop"
    printf '[Desktop Entry]\nType=Application\nName=Nextcloud\nExec=nextcloud --background\nIcon=folder-remote\n' \
        >"$root/sys/autostart/nextcloud.desktop"

    # Desktop entries for the uninstaller (and the browsers' detection), placed by the user.
    mkdir -p "$h/Applications/Notes" "$h/.config/notes-app" "$h/.cache/notes-app"
    # A program of its own name, so that the process manager lists it while it runs.
    cp "$(command -v sleep)" "$h/Applications/Notes/notes"
    blob "$h/Applications/Notes/data.pak" 9000000 n
    blob "$h/.config/notes-app/settings.json" 2000 j
    printf '[Desktop Entry]\nType=Application\nName=Notes\nName[zh_CN]=便笺\nExec=%s\nIcon=accessories-text-editor\n' \
        "$h/Applications/Notes/notes" >"$h/.local/share/applications/notes-app.desktop"
    for b in "Google Chrome:google-chrome:web-browser" "Firefox:firefox:web-browser"; do
        IFS=: read -r name id icon <<<"$b"
        printf '[Desktop Entry]\nType=Application\nName=%s\nExec=/usr/bin/%s\nIcon=%s\n' "$name" "$id" "$icon" \
            >"$h/.local/share/applications/$id.desktop"
    done

    # Browser profiles: a Chrome History with rows and a Firefox profile.
    local chrome="$h/.config/google-chrome/Default"
    mkdir -p "$chrome/Network" "$h/.cache/google-chrome/Default/Cache"
    sqlite3 "$chrome/History" <<'SQL'
CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title LONGVARCHAR,visit_count INTEGER DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT NULL,last_visit_time INTEGER NOT NULL,hidden INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE visits(id INTEGER PRIMARY KEY,url INTEGER NOT NULL,visit_time INTEGER NOT NULL,from_visit INTEGER,transition INTEGER DEFAULT 0 NOT NULL,segment_id INTEGER,visit_duration INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE downloads (id INTEGER PRIMARY KEY,guid VARCHAR NOT NULL,current_path LONGVARCHAR NOT NULL,target_path LONGVARCHAR NOT NULL,start_time INTEGER NOT NULL,received_bytes INTEGER NOT NULL,total_bytes INTEGER NOT NULL,state INTEGER NOT NULL,danger_type INTEGER NOT NULL,interrupt_reason INTEGER NOT NULL);
CREATE TABLE downloads_url_chains (id INTEGER NOT NULL,chain_index INTEGER NOT NULL,url LONGVARCHAR NOT NULL, PRIMARY KEY (id, chain_index) );
CREATE TABLE keyword_search_terms (keyword_id INTEGER NOT NULL,url_id INTEGER NOT NULL,term LONGVARCHAR NOT NULL,normalized_term LONGVARCHAR NOT NULL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300)
INSERT INTO urls(url,title,last_visit_time) SELECT 'https://example.org/page/' || i, 'Page ' || hex(randomblob(64)), i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500)
INSERT INTO visits(url,visit_time) SELECT i, i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20)
INSERT INTO downloads SELECT i,'guid' || i,'/tmp/f' || i,'/tmp/f' || i,1,10,10,1,0,0 FROM n;
SQL
    sqlite3 "$chrome/Network/Cookies" <<'SQL'
CREATE TABLE cookies(creation_utc INTEGER NOT NULL,host_key TEXT NOT NULL,top_frame_site_key TEXT NOT NULL,name TEXT NOT NULL,value TEXT NOT NULL,encrypted_value BLOB DEFAULT '',path TEXT NOT NULL,expires_utc INTEGER NOT NULL,is_secure INTEGER NOT NULL,is_httponly INTEGER NOT NULL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<80)
INSERT INTO cookies SELECT i,'.example.org','','c' || i,'v','','/',0,1,1 FROM n;
SQL
    for i in 1 2 3 4 5; do blob "$h/.cache/google-chrome/Default/Cache/data_$i" 400000 k; done
    local ff="$h/.mozilla/firefox"
    mkdir -p "$ff/abcd1234.default-release" "$h/.cache/mozilla/firefox/abcd1234.default-release/cache2"
    printf '[Install4F96D1932A9F858E]\nDefault=abcd1234.default-release\nLocked=1\n\n[Profile0]\nName=default-release\nIsRelative=1\nPath=abcd1234.default-release\nDefault=1\n' \
        >"$ff/profiles.ini"
    sqlite3 "$ff/abcd1234.default-release/places.sqlite" <<'SQL'
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER, guid TEXT);
CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, visit_date INTEGER, visit_type INTEGER, session INTEGER);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<120)
INSERT INTO moz_places(id,url,title) SELECT i,'https://example.org/' || i,'t' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200)
INSERT INTO moz_historyvisits(place_id,visit_date,visit_type) SELECT i, i, 1 FROM n;
SQL
    for i in 1 2 3; do blob "$h/.cache/mozilla/firefox/abcd1234.default-release/cache2/entry_$i" 300000 f; done
}

fixture_env() { # ROOT → the environment the app runs in
    local root="$1" h="$1/home"
    echo HOME="$h" XDG_CONFIG_HOME="$h/.config" XDG_CACHE_HOME="$h/.cache" XDG_DATA_HOME="$h/.local/share" \
        XDG_STATE_HOME="$h/.local/state" XDG_CONFIG_DIRS="$root/sys" XDG_RUNTIME_DIR="$root/run" \
        PATH="$root/bin:/usr/bin:/bin" DBUS_SESSION_BUS_ADDRESS=disabled: GSETTINGS_BACKEND=keyfile LANG=zh_CN.UTF-8
}

if [ "${1:-}" = --fixture ]; then
    make_fixture "$2"
    exit 0
fi

build="${1:-build}"
[[ "$build" = /* ]] || build="$repo/$build"
out="${2:-$PWD/tour-shots}"
[[ "$out" = /* ]] || out="$PWD/$out"
brindlemac="$build/brindlemac"
[ -x "$brindlemac" ] || { echo "no app at $brindlemac: build it first (make build)" >&2; exit 1; }
for tool in Xvfb xdotool import openbox sqlite3; do
    command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install xvfb xdotool imagemagick openbox sqlite3)" >&2; exit 1; }
done
mkdir -p "$out"
work="$(mktemp -d "${TMPDIR:-/tmp}/brindle-tour-XXXXXX")"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -n "${KEEP:-}" ] && echo "fixture kept in $work" || rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x860x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

as_user=()
if [ "$(id -u)" = 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 755 "$work"
fi

app_pid=
win=
start_app() { # [ARGS...]
    stop_app
    "${as_user[@]}" env $(fixture_env "$work") "$brindlemac" "$@" >>"$work/app.log" 2>&1 &
    app_pid=$!
    win=$(xdotool search --sync --onlyvisible --pid "$app_pid" --name 'BrindleMac' | head -1)
    sleep 1.5
}
stop_app() {
    [ -n "$app_pid" ] || return 0
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}
# Points inside the main window (client area, the menu bar included).
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep "${3:-0.6}"; }
key() { xdotool key "$@"; sleep 0.5; }
# The screen trimmed to the windows on it.
shot() { import -window root -trim +repage "$out/$1.png"; echo "  $1.png"; }
tool() { # N: the navigation column's cell of tool N
    local ys=(98 136 174 212 289 327 365 442 480 518)
    click 90 "${ys[$1]}" 1.5
}
choose_folder() { # PATH: into the folder chooser that is open
    sleep 1
    key ctrl+a BackSpace
    xdotool type --delay 15 "$1"
    key Return
}

run_tour() { # SUFFIX
    local s="$1"
    echo "tour$s"
    rm -rf "$work/home" "$work/sys" "$work/bin"
    make_fixture "$work"
    [ "${#as_user[@]}" = 0 ] || chown -R nobody:nogroup "$work/home" "$work/sys" "$work/bin" "$work/run"
    if [ -n "${DARK_LOOK:-}" ]; then
        # The desktop's dark preference, in the fixture's settings (GSETTINGS_BACKEND=keyfile).
        mkdir -p "$work/home/.config/glib-2.0/settings"
        printf "[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n" >"$work/home/.config/glib-2.0/settings/keyfile"
    fi
    start_app
    sleep 2 # the tools start their work after the first frame

    # Junk: start page, scanning, the five categories, one category's items, the clean.
    shot "junk-start$s"
    click 560 384 0.3; shot "junk-scanning$s"; sleep 4; shot "junk-results$s"
    click 403 226 1; shot "junk-items$s"
    click 225 68 0.6
    click 212 165 0.4              # system junk is real (/var/log): only the fixture's caches go
    click 560 560 0.4; shot "junk-cleaning$s"; sleep 2; shot "junk-cleaned$s"

    # Processes: a sleep of our own among the rest.
    "${as_user[@]}" "$work/home/Applications/Notes/notes" 600 & local notes=$!
    tool 1; sleep 3; shot "processes$s"
    kill "$notes" 2>/dev/null || true

    # Uninstaller: the list, one removal's confirmation (cancelled: nothing is removed).
    tool 2; sleep 2; shot "uninstall$s"
    click 400 230; key space; shot "uninstall-ticked$s"
    click 850 230 1.5; shot "uninstall-confirm$s"; key Escape

    # Browsers: start, results, the clean (fixture profiles only).
    tool 3; shot "browser-start$s"
    click 560 417 3; shot "browser-results$s"
    click 856 564 2; shot "browser-clean$s"; key Escape

    # Duplicates: the chooser, the groups, a kept copy, the removal's confirmation and result.
    tool 4; shot "duplicates-start$s"
    click 560 463; shot "duplicates-chooser$s"; choose_folder "$work/home/Documents"
    sleep 0.3; shot "duplicates-progress$s"; sleep 3; shot "duplicates-results$s"
    click 250 522 0.8; shot "duplicates-keep-menu$s"; key Down Return; sleep 0.5; shot "duplicates-kept$s"
    click 850 566 1; shot "duplicates-confirm$s"; click 608 332 2; shot "duplicates-removed$s"; key Escape

    # Large files: the list of a folder, the map, a removal.
    tool 5; shot "largefiles-start$s"
    click 560 463; choose_folder "$work/home"; sleep 0.3; shot "largefiles-scanning$s"; sleep 3
    shot "largefiles-results$s"
    click 884 65 2; shot "largefiles-map$s"; key Escape
    click 237 125; click 209 125; click 850 568 1; shot "largefiles-confirm$s"; key Escape

    # Shredder: the list of files to erase, the confirmation, the erase.
    tool 6; shot "shredder-start$s"
    # The shredder's own chooser is a folder tree from "/": typed names walk down to the fixture.
    click 560 463 1.5
    local part
    for part in tmp "$(basename "$work")" home; do xdotool type --delay 20 "$part"; sleep 1.2; key Right; sleep 0.8; done
    xdotool type --delay 20 Private; sleep 0.8; shot "shredder-chooser$s"; key Return; sleep 1.5
    shot "shredder-list$s"
    click 850 566 1; shot "shredder-confirm$s"; click 633 399 0.3; shot "shredder-erasing$s"; sleep 4
    shot "shredder-done$s"; key Return

    # Startup items: the fixture's autostart folder.
    tool 7; sleep 1; shot "startup$s"
    click 807 235; click 840 559 1; shot "startup-removed$s" # removal asks nothing first

    # Disk manager and quick actions: looked at only.
    tool 8; sleep 2; shot "disk$s"
    tool 9; sleep 1; shot "toggles$s"
    stop_app

    # The tray's panel.
    start_app --panel
    sleep 2; shot "panel$s"
    stop_app
}

run_tour ""
[ -n "${DARK:-}" ] && DARK_LOOK=1 run_tour "-dark"
echo "captures in $out"
