#!/usr/bin/env bash
# A tour of the app as a user sees it: a fixture home folder in a temporary folder (never the real
# one) with data for every tool, the app on a virtual X display (Xvfb + openbox), clicks and keys
# from xdotool and captures of the whole screen with ImageMagick's import.
#
#   scripts/tour.sh [BUILD_DIR] [OUT_DIR]      default: build, ./tour-shots
#   scripts/tour.sh --fixture DIR              only lays the fixture home out in DIR
#
# Environment: KEEP=1 keeps the fixture folder; DARK=1 runs the tour in the dark look as well.
#
# Nothing outside the fixture is changed: the tour removes only fixture files, kills only a sleep
# process of its own, and looks at the disk manager, the uninstaller's removal and the quick
# actions without acting.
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
    printf '[General]\nFristLoad=YES\n' >"$h/.config/BrindleMac/BrindleMac.conf"

    # Junk: application caches, a thumbnail cache, the trash.
    for app in fontconfig thumbnails pip npm-cache vlc; do
        mkdir -p "$h/.cache/$app"
        for i in 1 2 3; do blob "$h/.cache/$app/cache-$i.bin" $((RANDOM % 300000 + 20000)); done
    done
    mkdir -p "$h/.local/share/Trash/files" "$h/.local/share/Trash/info"
    blob "$h/.local/share/Trash/files/旧报告.docx" 180000
    blob "$h/.local/share/Trash/files/截图 2026-11-02.png" 420000
    blob "$h/.xsession-errors.old" 12000

    # Duplicates and large files in one folder of documents.
    local docs="$h/文档"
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
    mkdir -p "$h/待擦除"
    blob "$h/待擦除/工资单.xlsx" 800000 s
    blob "$h/待擦除/身份证扫描.pdf" 1500000 p
    mkdir -p "$h/待擦除/旧合同"
    blob "$h/待擦除/旧合同/合同.doc" 300000 c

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
    printf '#!/bin/sh\nexit 0\n' >"$h/Applications/Notes/notes"; chmod +x "$h/Applications/Notes/notes"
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
        PATH="$root/bin:/usr/bin:/bin" DBUS_SESSION_BUS_ADDRESS=disabled: LANG=zh_CN.UTF-8
}

if [ "${1:-}" = --fixture ]; then
    make_fixture "$2"
    exit 0
fi
