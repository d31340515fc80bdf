#!/usr/bin/env bash
# CPU a player's idle game costs: the game in play mode under Xvfb, left
# alone once it has settled, its process's CPU time over a span of seconds.
# Usage: scripts/idle-cpu.sh [--bin PATH] [--settle S] [--span S] [--only NAME]
# Prints one line per case: its name and the CPU share of one core over the span.
# The menu (a fresh data folder), boards of 5x3 and 5x4, and a 5x4 deal
# whose optimum takes long to search.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bin="$here/build/release/bin/ringfolio"
[ -x "$bin" ] || bin="$here/build/dev/bin/ringfolio"
settle=4
span=10
only=""
while [ $# -gt 0 ]; do
    case "$1" in
        --bin) bin="$2"; shift 2 ;;
        --settle) settle="$2"; shift 2 ;;
        --span) span="$2"; shift 2 ;;
        --only) only="$2"; shift 2 ;;
        *) echo "idle-cpu: unknown option $1" >&2; exit 2 ;;
    esac
done
command -v xvfb-run >/dev/null || { echo "idle-cpu: needs xvfb-run" >&2; exit 2; }

ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure NAME ARGS...: starts the game with ARGS, waits, measures.
measure() {
    local name="$1"; shift
    if [ -n "$only" ] && [ "$only" != "$name" ]; then return; fi
    local data; data="$(mktemp -d)"
    local cache; cache="$(mktemp -d)"
    XDG_CACHE_HOME="$cache" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
        xvfb-run -a -s "-screen 0 1280x1024x24" \
        taskset -c 0,1 "$bin" --data-dir "$data" "$@" >"$data/out.log" 2>&1 &
    local runner=$!
    # xvfb-run's child: the game itself.
    local pid=""
    for _ in $(seq 1 100); do
        pid="$(pgrep -P "$runner" -f "$bin" 2>/dev/null | head -1 || true)"
        [ -z "$pid" ] && pid="$(pgrep -f -n "^$bin --data-dir $data" || true)"
        [ -n "$pid" ] && break
        sleep 0.1
    done
    if [ -z "$pid" ]; then echo "idle-cpu: $name did not start" >&2; kill "$runner" 2>/dev/null; return 1; fi
    sleep "$settle"
    local before after
    before="$(cpu_ticks "$pid")"
    sleep "$span"
    after="$(cpu_ticks "$pid")"
    kill "$pid" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
    awk -v n="$name" -v d="$((after - before))" -v t="$ticks" -v s="$span" \
        'BEGIN { printf "%-10s %6.2f %% of a core over %s s\n", n, 100 * d / t / s, s }'
    rm -rf "$data" "$cache"
}

measure menu
measure board --puzzle columns=5,colors=3
measure board5x4 --puzzle columns=5,colors=4
# A deal whose optimum takes the solver long to find.
measure seed34-5x4 --seed 34 --puzzle columns=5,colors=4
