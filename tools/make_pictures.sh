#!/usr/bin/env bash
# Remakes assets/pictures/ from its sources (see assets/pictures/CREDITS.md).
# Needs npm and what `scripts/deps.sh tools` installs (librsvg2-bin, fonts-league-spartan).
# Usage: tools/make_pictures.sh [SIZE]   (default 768 pixels a side)
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-768}"

scripts/deps.sh tools
command -v npm >/dev/null || { echo "make_pictures: needs npm (Node.js) to fetch the emoji" >&2; exit 1; }
twemoji_version=15.0.0
twemoji_sha256=1d2907557a422c7c4e3feca50ef915c39da1db3d76b4a4d7e73fb59bce4403c3
font=/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf

sources=build/picture-sources
mkdir -p "$sources"
tarball="$sources/twemoji-svg-$twemoji_version.tgz"
if [[ ! -f "$tarball" ]]; then
  (cd "$sources" && npm pack --silent "@twemoji/svg@$twemoji_version" >/dev/null)
fi
# The pinned archive only: anything else is not what the credits describe.
echo "$twemoji_sha256  $tarball" | sha256sum --check --quiet
rm -rf "$sources/twemoji" && mkdir -p "$sources/twemoji"
tar -xzf "$tarball" -C "$sources/twemoji" --strip-components=1

cmake --preset release >/dev/null
cmake --build --preset release --target picture_maker >/dev/null
build/release/bin/picture_maker "$sources/twemoji" "$font" assets/pictures "$size"
