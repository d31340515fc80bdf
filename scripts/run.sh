#!/usr/bin/env bash
# Starts the game binary given as $1 with the remaining arguments.
set -euo pipefail
exe=$1; shift
echo "The window front end is not built yet: starting the headless build (JSON commands on stdin, see docs/automation.md)." >&2
exec "$exe" --headless "$@"
