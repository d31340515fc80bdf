#!/usr/bin/env bash
# Takes the screenshot set at every supported window shape, offscreen:
# the main screen, a chapter's level carousel (also as its locked panels
# pulse), 3-, 4- and 5-tower boards with a ring on its way, and the win
# screen of a three-star win from its first star to its end. Presses are what a person would
# press (--tap); which ring to press is read from a headless run with the
# same seed. Needs python3 to read the driver's JSON.
# Usage: scripts/screenshots.sh [OUTPUT_DIR] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
game="${2:-build/release}/bin/ringfolio"
[[ -x "$game" ]] || { echo "screenshots: build first (make release); no $game" >&2; exit 1; }
mkdir -p "$out"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

# Headless: the top ring of tower 0 and, after lifting it, a marker on
# another tower. Prints "RING MARKER".
ring_and_marker() {
  local puzzle="$1"
  python3 - "$game" "$puzzle" "$data" <<'PY'
import json, subprocess, sys
game, puzzle, data = sys.argv[1:4]
def run(lines):
    text = "\n".join(json.dumps(l) for l in lines) + "\n"
    done = subprocess.run([game, "--headless", "--puzzle", puzzle, "--data-dir", data],
                          input=text, capture_output=True, text=True, check=True)
    return [json.loads(l) for l in done.stdout.splitlines()]
def pieces(answer):
    for o in answer["objects"]:
        for c in o.get("components", []):
            if c.get("kind") == "SelectablePuzzle" and not o["path"].startswith("RingTemplates"):
                yield o["path"], c["fields"]
find = {"cmd": "find", "kind": "SelectablePuzzle"}
first = run([{"cmd": "frames", "n": 9}, find])[-1]
rings = [(f["row"], p) for p, f in pieces(first) if f["column"] == 0 and not f["isT"]]
ring = max(rings)[1]
after = run([{"cmd": "frames", "n": 9}, {"cmd": "tap", "path": ring}, {"cmd": "frames", "n": 45}, find])[-1]
markers = [p for p, f in pieces(after) if f["isT"] and f["column"] != 0]
print(ring, markers[-1])
PY
}

# Headless: plays the board to its win by the hint's moves (the Hint
# button, then the ring and the marker it shows), as a person would. Prints
# the taps as "FRAME:PATH" for --tap, then "win FRAME", the frame of the win.
win_taps() {
  local puzzle="$1"
  python3 - "$game" "$puzzle" "$data" <<'PY'
import json, subprocess, sys
game, puzzle, data = sys.argv[1:4]
proc = subprocess.Popen([game, "--headless", "--puzzle", puzzle, "--data-dir", data],
                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
def send(command):
    proc.stdin.write(json.dumps(command) + "\n")
    proc.stdin.flush()
    answer = json.loads(proc.stdout.readline())
    if not answer.get("ok"):
        sys.exit("screenshots: %s -> %s" % (command, answer))
    return answer
def fields(kind):
    (found,) = [o for o in send({"cmd": "find", "kind": kind})["objects"]
                if not o["path"].startswith("RingTemplates")]
    return next(c["fields"] for c in found["components"] if c["kind"] == kind)
def ring(path):
    o = send({"cmd": "object", "path": path})["object"]
    return next(c["fields"] for c in o["components"] if c["kind"] == "SelectablePuzzle")
def until(done, limit=900):
    for _ in range(limit):
        if done():
            return
        send({"cmd": "frames", "n": 1})
    sys.exit("screenshots: the board never got there")
taps = []
def tap(path):
    taps.append("%d:%s" % (send({"cmd": "tap", "path": path})["frame"] - 1, path))
send({"cmd": "frames", "n": 9})
while not fields("GameManagerPuzzle")["isRowOk"]:
    tap("Hud/HintButton")
    until(lambda: fields("PuzzleHint")["hintFrom"] >= 0)
    hint = fields("PuzzleHint")
    top = [cell for cell in fields("GameManagerPuzzle")["selectable"][hint["hintFrom"]] if cell][-1]
    until(lambda: ring(top)["canSelected"])
    tap(top)
    def marker():
        board = fields("GameManagerPuzzle")
        target = board["selectableT"][hint["hintTo"]]
        return target if target and not ring(top)["isUp"] else None
    until(marker)
    tap(marker())
    until(lambda: not fields("GameManagerPuzzle")["isSthUp"])
    # The win is checked in the next fixed step after a landing.
    for _ in range(4):
        if fields("GameManagerPuzzle")["isRowOk"]:
            break
        send({"cmd": "frames", "n": 1})
print(" ".join(taps))
print("win", send({"cmd": "frames", "n": 0})["frame"])
PY
}

shot() {  # shot NAME SIZE ARGS...
  local name="$1" size="$2"
  shift 2
  "$game" --window "$size" --data-dir "$data" --screenshot "$out/${name}_${size}.png" "$@" >/dev/null
}

# The win screen of a three-star win, played by the hint on a small board.
win_puzzle="columns=3,colors=2,chapter=Dogs,level=0,picture=0"
rm -rf "${data:?}"/*
{ read -r win_tap_list; read -r _ win_frame; } < <(win_taps "$win_puzzle")
win_args=()
for tap in $win_tap_list; do win_args+=(--tap "$tap"); done

for size in 540x960 1080x1920 540x1200 960x540; do
  rm -rf "${data:?}"/*
  shot main "$size" --frames 30
  # Back to the first chapter ("Dogs"), buy it, open its level carousel; the
  # locked panels pulse as the carousel opens.
  open_chapter=(--tap 45:Canvas/MainScreen/ChapterCarouselPrevious
    --tap 100:Canvas/MainScreen/BuyChapterButton --tap 140:0.5,0.45)
  shot chapter_pulse "$size" --frames 164 "${open_chapter[@]}"
  rm -rf "${data:?}"/*
  shot chapter "$size" --frames 200 "${open_chapter[@]}"
  # The stars show 1.5, 2.0 and 2.5 s after the win: the first one landed,
  # the second in mid-pop, the confetti of the third, and the card at rest.
  for moment in "first_star 105" "mid_pop 125" "burst 180" "end 420"; do
    set -- $moment
    rm -rf "${data:?}"/*
    shot "win_$1" "$size" --puzzle "$win_puzzle" --frames $((win_frame + $2)) "${win_args[@]}"
  done
  for board in "3 columns=3,colors=2,chapter=Dogs,level=0,picture=0" \
               "4 columns=4,colors=3,chapter=SprayPaints,level=3,picture=3,mechanics=0,angle=180" \
               "5 columns=5,colors=3,chapter=Letters,level=7,picture=7"; do
    set -- $board
    read -r ring marker < <(ring_and_marker "$2")
    shot "board$1" "$size" --puzzle "$2" --frames 64 --tap 10:"$ring" --tap 56:"$marker"
  done
done
echo "screenshots in $out"
