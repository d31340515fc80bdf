#!/usr/bin/env bash
# CPU a player's idle game costs: the game in play mode under Xvfb, left
# alone once it has settled, its process's CPU time over a span of seconds.
# Usage: scripts/idle-cpu.sh [--bin PATH] [--settle S] [--span S] [--only NAME]
# Prints one line per case: its name and the CPU share of one core over the span.
# The menu (a fresh data folder), boards of 5x3 and 5x4, the win card once
# its animations are over (a small board won by clicks on its rings, the
# taps planned headless by scripts/win-taps.py), and seed 34's 5x4 spin
# deal, whose optimum takes the solver long to find.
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
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "idle-cpu: needs $tool" >&2; exit 2; }
done

ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# A display of our own, so the clicks reach the game's window.
display=""
for n in $(seq 99 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
[ -n "$display" ] || { echo "idle-cpu: no free X display" >&2; exit 2; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
    DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done

# Clicks the game's window at normalised points, each followed by its wait:
# lines of "X Y SECONDS" on standard input.
click_through() {
    local pid="$1" window width height x y seconds
    window="$(DISPLAY="$display" xdotool search --sync --pid "$pid" | head -1)"
    read -r width height < <(DISPLAY="$display" xdotool getwindowgeometry --shell "$window" |
        awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print w, h}')
    while read -r x y seconds; do
        DISPLAY="$display" xdotool mousemove --window "$window" \
            "$(awk -v v="$x" -v s="$width" 'BEGIN {printf "%d", v * s}')" \
            "$(awk -v v="$y" -v s="$height" 'BEGIN {printf "%d", v * s}')" \
            mousedown 1 sleep 0.05 mouseup 1
        # Play runs in real time, the headless plan at full speed: room to spare.
        sleep "$(awk -v s="$seconds" 'BEGIN {print s + 0.7}')"
    done
}

# Waits until the game has come to rest (start-up work, a win card's
# entrance, stars and counting): two seconds in a row under 2 % of a core,
# at most a minute. Says how long that took.
at_rest() {
    local pid="$1" name="$2" quiet=0 waited=0 last now
    last="$(cpu_ticks "$pid")"
    while [ "$quiet" -lt 2 ] && [ "$waited" -lt 60 ]; do
        sleep 1
        waited=$((waited + 1))
        now="$(cpu_ticks "$pid")"
        if [ $(((now - last) * 100)) -lt $((2 * ticks)) ]; then quiet=$((quiet + 1)); else quiet=0; fi
        last="$now"
    done
    echo "idle-cpu: $name: at rest after ${waited} s more" >&2
}

# measure NAME [--win] ARGS...: starts the game with ARGS, waits (with --win
# wins the board first) until it is at rest, measures.
measure() {
    local name="$1"; shift
    if [ -n "$only" ] && [ "$only" != "$name" ]; then return; fi
    local win=""
    if [ "${1:-}" = "--win" ]; then win=1; shift; fi
    local data; data="$(mktemp -d)"
    local cache; cache="$(mktemp -d)"
    local taps=""
    if [ -n "$win" ]; then
        taps="$("$here/scripts/win-taps.py" "$bin" --data-dir "$data/planned" "$@")"
    fi
    DISPLAY="$display" XDG_CACHE_HOME="$cache" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
        taskset -c 0,1 "$bin" --data-dir "$data/played" --verbose "$@" >"$data/out.log" 2>&1 &
    local pid=$!
    sleep "$settle"
    if [ -n "$win" ]; then
        click_through "$pid" <<<"$taps"
        if ! grep -q "AddMoneyAndTokens" "$data/out.log"; then
            echo "idle-cpu: $name: the clicks did not win the board" >&2
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            return 1
        fi
    fi
    at_rest "$pid" "$name"
    local before after
    before="$(cpu_ticks "$pid")"
    sleep "$span"
    after="$(cpu_ticks "$pid")"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v n="$name" -v d="$((after - before))" -v t="$ticks" -v s="$span" \
        'BEGIN { printf "%-10s %6.2f %% of a core over %s s\n", n, 100 * d / t / s, s }'
    rm -rf "$data" "$cache"
}

measure menu
measure board --puzzle columns=5,colors=3
measure board5x4 --puzzle columns=5,colors=4
# A small board (turns of a full circle: sorting only) whose hints win in four moves.
measure wincard --win --puzzle columns=3,colors=2,angle=360 --seed 2
measure seed34-5x4 --seed 34 --puzzle columns=5,colors=4
