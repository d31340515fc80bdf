#!/usr/bin/env bash
# Renders the icon's PNG sizes from ringfolio.svg (needs librsvg2-bin).
# The PNGs are committed, so a build never needs this.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 64 128 256; do
  mkdir -p "$size"
  rsvg-convert -w "$size" -h "$size" ringfolio.svg -o "$size/ringfolio.png"
done
