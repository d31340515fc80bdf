#!/usr/bin/env bash
# Starts the game binary given as $1 with the remaining arguments.
set -euo pipefail
exe=$1; shift
exec "$exe" "$@"
