#!/usr/bin/env bash
# Starts the game binary given as $1 with the remaining arguments. The game
# needs a display (a screenshot does not); without one, say how to get one
# instead of failing later.
set -euo pipefail
exe=$1; shift
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" &&
      " $* " != *" --screenshot "* ]]; then
  cat >&2 <<'TEXT'
There is no display to open the game window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Start it inside a virtual X server:   xvfb-run -a make run
or take a picture without a window:   make run RUN_ARGS="--screenshot shot.png"
TEXT
  exit 2
fi
exec "$exe" "$@"
