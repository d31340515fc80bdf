#!/usr/bin/env bash
# Installs the Debian packages the build needs, or says how to.
# Usage: scripts/deps.sh [build|run|ci|tools]
set -euo pipefail

build_packages=(
  cmake ninja-build g++ pkg-config
  libglm-dev libsqlite3-dev nlohmann-json3-dev libpng-dev libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
# The desktop front end and the offscreen renderer used by CI.
frontend_packages=(
  libsdl2-dev libepoxy-dev libfreetype-dev fonts-dejavu-core
  libegl-dev libegl1-mesa-dev libgl1-mesa-dri xvfb xauth
)
# CI also checks the package: its metadata, its dependencies, the installed game.
ci_packages=(clang libclang-rt-dev appstream desktop-file-utils dpkg-dev)
# Only tools/make_pictures.sh needs these (and npm); the game ships the pictures made.
tools_packages=(librsvg2-bin fonts-league-spartan)

want=("${build_packages[@]}" "${frontend_packages[@]}")
if [[ "${1:-build}" == ci ]]; then
  want+=("${ci_packages[@]}")
elif [[ "${1:-build}" == tools ]]; then
  want+=("${tools_packages[@]}")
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
