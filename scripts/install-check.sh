#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a fresh tree and starts the
# installed game headless from another folder with the source tree out of
# reach (renamed for the run), playing a short command script.
# Usage: scripts/install-check.sh   (after a release build; make package does one)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

appstreamcli validate --no-net packaging/io.github.ringfolio.Ringfolio.metainfo.xml >/dev/null
desktop-file-validate packaging/io.github.ringfolio.Ringfolio.desktop

make --no-print-directory package >/dev/null
deb=$(ls -t build/release/package/*.deb | head -1)
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: $(basename "$deb"); depends: $depends"
for lib in libsdl2 libsqlite3 libfreetype libpng; do
  [[ "$depends" == *"$lib"* ]] || { echo "FAIL: the package does not depend on $lib" >&2; exit 1; }
done
# Debian's own checks: copyright, changelog, manual page, a stripped binary
# where its section expects it.
if ! findings=$(lintian --fail-on error,warning "$deb" 2>&1); then
  echo "FAIL: lintian finds fault with the package:" >&2
  echo "$findings" >&2
  exit 1
fi

work=$(mktemp -d)
away="$repo.away-$$"
restore() {
  [[ -d "$away" ]] && mv "$away" "$repo"
  rm -rf "$work"
}
trap restore EXIT
dpkg-deb -x "$deb" "$work/root"
for path in usr/games/ringfolio usr/share/ringfolio/chapters.json usr/share/ringfolio/services.json \
            usr/share/ringfolio/about/index.html usr/share/ringfolio/privacy/index.html \
            usr/share/applications/io.github.ringfolio.Ringfolio.desktop \
            usr/share/metainfo/io.github.ringfolio.Ringfolio.metainfo.xml \
            usr/share/icons/hicolor/256x256/apps/ringfolio.png; do
  [[ -e "$work/root/$path" ]] || { echo "FAIL: the package lacks /$path" >&2; exit 1; }
done

mv "$repo" "$away"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$work/root/usr/games/ringfolio" --version
# Only the game's own folders are reachable: no XDG data folder holds content.
XDG_DATA_DIRS=/nonexistent "$work/root/usr/games/ringfolio" --headless --data-dir "$work/data" \
  >"$work/out.jsonl" 2>"$work/err.txt" <<'JSON'
{"cmd":"frames","n":120}
{"cmd":"scene"}
{"cmd":"prefs"}
{"cmd":"quit"}
JSON
cd /
mv "$away" "$repo"

failed=0
check() {
  if grep -q -- "$2" "$work/out.jsonl"; then echo "ok: $1"; else echo "FAIL: $1" >&2; failed=1; fi
}
check "the installed game reaches the menu" '"scene":1'
check "a fresh store holds the start balance" '"money":{"int":3000}'
[[ $(grep -c '"ok":true' "$work/out.jsonl") -eq 4 ]] || { echo "FAIL: not every command answered ok" >&2; cat "$work/out.jsonl" "$work/err.txt" >&2; failed=1; }
exit $failed
