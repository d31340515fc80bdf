#!/usr/bin/env bash
# Takes the screenshot set at every supported window shape, offscreen:
# the main screen, a chapter's level carousel with a locked and then an
# unlocked level (and as its locked panels pulse), 3-, 4- and 5-tower boards
# with a ring on its way, a board solved by following the hints, and its
# three-star win screen from the first star to its end. Presses are what a
# person would press (--tap); which ring to press is read from a headless run with the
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

# Headless: solves the board by pressing Hint, then the ring and the marker
# it shows, until the win screen opens. Prints the presses as FRAME:PATH
# words, then the frame at which the board was solved.
solve_taps() {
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
        sys.exit("screenshots: %s answered %s" % (command, answer))
    return answer
def fields(path, kind):
    for c in send({"cmd": "object", "path": path})["object"]["components"]:
        if c["kind"] == kind:
            return c["fields"]
def pieces():
    for o in send({"cmd": "find", "kind": "SelectablePuzzle"})["objects"]:
        if o["path"].startswith("RingTemplates"):
            continue
        for c in o["components"]:
            if c["kind"] == "SelectablePuzzle":
                yield o["path"], c["fields"]
taps = []
frame = send({"cmd": "frames", "n": 9})["frame"]
def tap(path):
    global frame
    taps.append("%d:%s" % (frame + 1, path))
    frame = send({"cmd": "tap", "path": path})["frame"]
def run(n):
    global frame
    frame = send({"cmd": "frames", "n": n})["frame"]
def won_within(limit):
    for _ in range(limit):
        if send({"cmd": "object", "path": "WinCanvas/WinScreen"})["object"]["activeInHierarchy"]:
            return True
        run(1)
    return False
for move in range(40):
    tap("Hud/HintButton")
    for _ in range(200):
        hint = fields("BoardHelp", "PuzzleHint")
        if hint["hintFrom"] >= 0:
            break
        run(5)
    rings = [(f["row"], p) for p, f in pieces() if f["column"] == hint["hintFrom"] and not f["isT"]]
    tap(max(rings)[1])
    run(40)
    markers = [p for p, f in pieces() if f["isT"] and f["column"] == hint["hintTo"]]
    tap(markers[-1])
    if won_within(90):
        break
else:
    sys.exit("screenshots: the hints did not solve " + puzzle)
proc.stdin.close()
print(" ".join(taps), frame - 1)
PY
}

shot() {  # shot NAME SIZE ARGS...
  local name="$1" size="$2"
  shift 2
  "$game" --window "$size" --data-dir "$data" --screenshot "$out/${name}_${size}.png" "$@" >/dev/null
}

for size in 540x960 1080x1920 540x1200 960x540; do
  rm -rf "${data:?}"/*
  shot main "$size" --frames 30
  # Back to the first chapter ("Dogs"), buy it, open its level carousel:
  # every level locked; then unlock one with the token the game starts with.
  chapter=(--tap 45:Canvas/MainScreen/ChapterCarouselPrevious
           --tap 100:Canvas/MainScreen/BuyChapterButton --tap 140:0.5,0.45)
  shot chapter "$size" --frames 200 "${chapter[@]}"
  # The locked panels pulse as the carousel opens.
  rm -rf "${data:?}"/*
  shot chapter_pulse "$size" --frames 164 "${chapter[@]}"
  rm -rf "${data:?}"/*
  shot chapter_unlocked "$size" --frames 260 "${chapter[@]}" \
    --tap 200:"Canvas/LevelSelectionScreen[0]/BuyLevelButton"
  for board in "3 columns=3,colors=2,chapter=Dogs,level=0,picture=0" \
               "4 columns=4,colors=3,chapter=SprayPaints,level=3,picture=3,mechanics=0,angle=180" \
               "5 columns=5,colors=3,chapter=Letters,level=7,picture=7"; do
    set -- $board
    read -r ring marker < <(ring_and_marker "$2")
    shot "board$1" "$size" --puzzle "$2" --frames 64 --tap 10:"$ring" --tap 56:"$marker"
  done
  # The frame before the win screen opens: every colour stands home.
  solved="columns=3,colors=2,chapter=Dogs,level=0,picture=0"
  read -r -a presses < <(solve_taps "$solved")
  taps=()
  for press in "${presses[@]:0:${#presses[@]}-1}"; do taps+=(--tap "$press"); done
  shot solved "$size" --puzzle "$solved" --frames "${presses[-1]}" "${taps[@]}"
  # The stars show 1.5, 2.0 and 2.5 s after the win: the first one landed,
  # the second in mid-pop, the confetti of the third, and the card at rest.
  for moment in "first_star 105" "mid_pop 125" "burst 180" "end 420"; do
    set -- $moment
    rm -rf "${data:?}"/*
    shot "win_$1" "$size" --puzzle "$solved" --frames $((presses[-1] + 1 + $2)) "${taps[@]}"
  done
done
echo "screenshots in $out"
