#!/usr/bin/env bash
# Installs the Debian packages the build needs, or says how to.
# Usage: scripts/deps.sh [build|run|web|ci|tools|bench]
set -euo pipefail

build_packages=(
  cmake ninja-build g++ pkg-config
  libglm-dev libsqlite3-dev nlohmann-json3-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
# The desktop front end and the offscreen renderer used by CI.
frontend_packages=(
  libsdl2-dev libepoxy-dev libfreetype-dev fonts-dejavu-core
  libegl-dev libegl1-mesa-dev libgl1-mesa-dri xvfb xauth
)
# CI also checks the package: its metadata, its dependencies, the installed game;
# it links its debug trees with lld.
ci_packages=(clang libclang-rt-dev lld clang-format appstream desktop-file-utils dpkg-dev lintian ccache)
# make bench's idle figures click the win card's board in an Xvfb window.
bench_packages=(xdotool)
# Only tools/make_pictures.sh needs these (and npm); the game ships the pictures made.
tools_packages=(librsvg2-bin fonts-league-spartan)
# The browser build: the toolchain, what fetches and unpacks source
# packages, tcl for SQLite's amalgamation, the font subsetter, the picture
# packer (palette PNGs) and the browser its playthrough runs in.
web_packages=(emscripten dpkg-dev tcl fonttools fonts-dejavu-core pngquant zopfli webp librsvg2-bin chromium)

want=("${build_packages[@]}" "${frontend_packages[@]}")
case "${1:-build}" in
  ci) want+=("${ci_packages[@]}") ;;
  tools) want+=("${tools_packages[@]}") ;;
  bench) want+=("${bench_packages[@]}") ;;
  web) want+=("${web_packages[@]}") ;;
esac
# npm comes with some node builds; Debian's own node needs its npm package.
if [[ "${1:-build}" == web || "${1:-build}" == tools ]] && ! command -v npm >/dev/null; then
  want+=(npm)
fi

missing=()
for package in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Some packages are missing. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
