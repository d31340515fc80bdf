#!/usr/bin/env python3
"""Plans the taps that win a board, for a player's run to make.

Plays the board headless as a person would take the hints (Hint, the lit
ring, the marker on the lit place) and prints, one line each, the normalised
screen point of every tap on a ring or a marker and the seconds the headless
game took until the next one could follow. The same board at the same seed
and window size (540x960) in play mode wins with the same taps; the Hint taps
are left out (they show, they change nothing).

Usage: scripts/win-taps.py BIN --puzzle K=V,... [--seed N] [--data-dir DIR]
"""
import argparse
import json
import math
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("--puzzle", required=True)
    parser.add_argument("--seed", default="20261223")
    parser.add_argument("--data-dir")
    args = parser.parse_args()
    command = [args.bin, "--headless", "--puzzle", args.puzzle, "--seed", args.seed]
    if args.data_dir:
        command += ["--data-dir", args.data_dir]
    game = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)

    def ask(**query):
        game.stdin.write(json.dumps(query) + "\n")
        game.stdin.flush()
        answer = json.loads(game.stdout.readline())
        if not answer.get("ok"):
            raise SystemExit(f"win-taps: {query}: {answer.get('error')}")
        return answer

    def fields(path, kind):
        for component in ask(cmd="object", path=path)["object"]["components"]:
            if component["kind"] == kind:
                return component["fields"]
        return None

    def board():
        return ask(cmd="find", kind="GameManagerPuzzle")["objects"][0]["path"]

    def on_screen(place):
        return place.get("activeInHierarchy") and 0 < place.get("x", -1) < 1 and 0 < place.get("y", -1) < 1

    def nearest_piece(position, leave_out=None):
        pieces = [p for p in ask(cmd="find", kind="SelectablePuzzle")["objects"]
                  if p["path"] != leave_out]
        return min(pieces, key=lambda p: math.dist(p["position"], position))

    def frames_until(what, done, limit=1200):
        for step in range(1, limit + 1):
            ask(cmd="frames", n=1)
            if done():
                return step
        raise SystemExit(f"win-taps: {what} never came")

    path = board()
    ask(cmd="frames", n=30)
    taps = []
    for _ in range(200):
        if fields(path, "GameManagerPuzzle")["isRowOk"]:
            break
        # The last move may solve the board a few steps after it lands.
        frames_until("the Hint button", lambda: fields("Hud/HintButton", "Button")["interactable"]
                     or fields(path, "GameManagerPuzzle")["isRowOk"])
        if fields(path, "GameManagerPuzzle")["isRowOk"]:
            break
        ask(cmd="tap", path="Hud/HintButton")
        frames_until("the hint", lambda: ask(cmd="object", path="HintRingGlow")["object"]["activeInHierarchy"]
                     or fields(path, "GameManagerPuzzle")["isRowOk"])
        if fields(path, "GameManagerPuzzle")["isRowOk"]:
            break
        glow = ask(cmd="object", path="HintRingGlow")["object"]["position"]
        target = ask(cmd="object", path="HintTargetGlow")["object"]["position"]
        ring = nearest_piece(glow)
        lifted = ask(cmd="tap", path=ring["path"])
        lift_frames = 2 + frames_until("the marker", lambda: nearest_piece(target, ring["path"]) is not None and
                                       math.dist(nearest_piece(target, ring["path"])["position"], target) < 0.05)
        marker = nearest_piece(target, ring["path"])
        placed = ask(cmd="tap", path=marker["path"])
        land_frames = 2 + frames_until("the landing", lambda: not fields(path, "GameManagerPuzzle")["isSthUp"] and
                                       fields("BoardHelp", "PuzzleHint")["hintFrom"] < 0)
        taps.append((lifted["point"], lift_frames / 60))
        taps.append((placed["point"], land_frames / 60))
    else:
        raise SystemExit("win-taps: the board was not won")
    ask(cmd="quit")
    for (x, y), seconds in taps:
        print(f"{x:.5f} {y:.5f} {seconds:.2f}")


if __name__ == "__main__":
    sys.exit(main())
