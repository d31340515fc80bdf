#!/usr/bin/env python3
"""Makes the tutorial's pictures with the game's own renderer.

Each page is a board (or menu) set up by pressing what a player would
press: a headless run records the presses, then an offscreen screenshot
replays them and saves the frame. Fixed seeds and the fixed frame time make
the pictures the same on every run of the same build.

Usage: tools/tutorial/make_pictures.py BUILD_BIN_DIR OUT_DIR
(the game's own: tools/tutorial/make_pictures.py build/dev/bin assets/tutorial)
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SEED = 20261223


# Pictures are 480 x 675, cut from 540 x 960 screenshots and scaled down
# (boxes of the same shape: left, top, right, bottom).
SIZE = (480, 675)
# The board without the controls around it (the top bar, the camera stick
# at the bottom left); the camera frames three- and four-tower boards alike.
BOARD = (9, 88, 532, 824)
# The board with its top bar: the move count, Hint, Undo and pause.
BOARD_AND_BAR = (9, 0, 532, 736)
# A chapter's level screen: the balances, the level carousel and the button
# under it, without the title and Back.
LEVELS = (9, 132, 532, 868)


def read_png(path):
    """RGBA8 pixels of a non-interlaced 8-bit RGBA PNG (what screenshots are)."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 6 and interlace == 0, "unexpected PNG format"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up, corner = previous[x], previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                   chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def resample(values, count, size, out):
    """Linear interpolation of `count` samples (of `size` bytes each) to `out`."""
    scale, result = count / out, bytearray(out * size)
    for i in range(out):
        at = min(max((i + 0.5) * scale - 0.5, 0), count - 1)
        low = int(at)
        high, weight = min(low + 1, count - 1), at - low
        for b in range(size):
            result[i * size + b] = int(values[low * size + b] * (1 - weight) + values[high * size + b] * weight + 0.5)
    return result


def crop(path, box):
    width, height, rows = read_png(path)
    left, top, right, bottom = box
    assert (width, height) == (540, 960), "screenshots are 540 x 960"
    out_width, out_height = SIZE
    assert abs((right - left) / (bottom - top) - out_width / out_height) < 0.002, "box of another shape"
    rows = [resample(row[left * 4:right * 4], right - left, 4, out_width) for row in rows[top:bottom]]
    # Columns: the same interpolation over each column of the narrowed rows.
    columns = [resample(b"".join(row[x * 4:x * 4 + 4] for row in rows), len(rows), 4, out_height)
               for x in range(out_width)]
    write_png(path, out_width, out_height,
              [b"".join(column[y * 4:y * 4 + 4] for column in columns) for y in range(out_height)])


def record(exe, start, commands, recording, data_dir):
    """Runs the commands headless, recording them; returns the last frame."""
    args = [exe, "--headless", "--seed", str(SEED), "--data-dir", data_dir, "--record", recording]
    if start:
        args += ["--puzzle", start]
    session = subprocess.run(args, input="\n".join(json.dumps(c) for c in commands) + "\n",
                             capture_output=True, text=True, check=True)
    frame = 0
    for line in session.stdout.splitlines():
        answer = json.loads(line)
        if not answer.get("ok"):
            sys.exit("a tutorial set-up failed: %s" % line)
        frame = answer.get("frame", frame)
    return frame


def picture(exe, start, commands, box, out):
    with tempfile.TemporaryDirectory() as folder:
        recording = os.path.join(folder, "set-up.rec")
        frame = record(exe, start, commands, recording, os.path.join(folder, "data"))
        args = [exe, "--seed", str(SEED), "--data-dir", os.path.join(folder, "shot"),
                "--replay", recording, "--screenshot", out, "--frames", str(frame)]
        if start:
            args += ["--puzzle", start]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        env.pop("DISPLAY", None)
        subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL)
        crop(out, box)
        print("%s: frame %d" % (out, frame))


def frames(n):
    return {"cmd": "frames", "n": n}


def tap(path):
    return {"cmd": "tap", "path": path}


def move(ring, marker):
    """Lift `ring`, wait for it, send it to `marker` and let it land."""
    return [tap(ring), frames(45), tap(marker), frames(60)]


# A shipped chapter's picture on the rings and the wall, as in play.
ART = ",chapter=Dogs,level=0,picture=0"

PAGES = [
    # A lifted ring over its markers.
    ("columns=4,colors=3,mechanics=2" + ART, [frames(2), tap("Ring0[2]"), frames(40)], BOARD),
    # A ring turning on its way to another tower.
    ("columns=3,colors=2,mechanics=1,angle=90" + ART, [frames(2), tap("Ring0[1]"), frames(45), tap("Ring0[2]"), frames(14)],
     BOARD),
    # A solved tower: picture order from the bottom, every ring at home,
    # on a tower of another colour.
    ("columns=3,colors=1,mechanics=2" + ART, [frames(2)] + move("Ring1", "Ring1[1]") + move("Ring2", "Ring2[1]"), BOARD),
    # The same colour solved on the tower painted in it: the best stars.
    ("columns=3,colors=1,mechanics=2" + ART, [frames(2)] + move("Ring2", "Ring2[2]") + move("Ring0", "Ring0[3]") +
     move("Ring2", "Ring2[1]") + move("Ring1", "Ring1[3]") + move("Ring2", "Ring2[3]"), BOARD),
    # Buying a level with tokens: the first chapter bought with the starting
    # money, its level screen on a locked level and the token price.
    ("", [frames(5), tap("Canvas/MainScreen/ChapterCarouselPrevious"), frames(40),
          tap("Canvas/MainScreen/BuyChapterButton"), frames(5),
          tap("Canvas/MainScreen/ChapterCarousel/ChapterPanel[0]"), frames(40)], LEVELS),
    # Hint: the ring to move lit white and a white ghost where it lands.
    ("columns=3,colors=2,mechanics=1,angle=90" + ART, [frames(120), tap("Hud/HintButton"), frames(40)], BOARD_AND_BAR),
]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    exe = os.path.join(sys.argv[1], "ringfolio")
    os.makedirs(sys.argv[2], exist_ok=True)
    for index, (start, commands, box) in enumerate(PAGES):
        picture(exe, start, commands, box, os.path.join(sys.argv[2], "page%d.png" % index))


if __name__ == "__main__":
    main()
