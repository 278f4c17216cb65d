"""sprites.py - what the whole-program tests share: the game's slot positions and layout, its sprite ids and sizes, its bitmaps.

The values are read from the headers the game is built from (app/slots.h,
app/layout.h, resources/resource.h, resources/sprite_sizes.h), so they are written once.
"""
import os
import re
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WHITE = (255, 255, 255)


def _read(relative):
    with open(os.path.join(ROOT, relative)) as f:
        return f.read()


def _slots(name):
    match = re.search(r"\b%s\[3\]\s*=\s*\{(.*?)\};" % name, _read("app/slots.h"), re.S)
    points = [(int(x), int(y)) for x, y in re.findall(r"\{\s*(-?\d+)\s*,\s*(-?\d+)\s*\}", match.group(1))]
    assert len(points) == 3, (name, points)
    return points


def _defines(relative):
    return {name: int(value) for name, value in re.findall(r"^#define\s+(\w+)\s+(\d+)\s*$", _read(relative), re.M)}


def _layout():
    """app/layout.h's defines: numbers (a negative one in brackets) and strings."""
    values = {}
    for name, value in re.findall(r"^#define\s+(\w+)\s+(\(-\d+\)|-?\d+|\"[^\"]*\")", _read("app/layout.h"), re.M):
        values[name] = value[1:-1] if value.startswith('"') else int(value.strip("()"))
    assert len(values) == len(re.findall(r"^#define\s", _read("app/layout.h"), re.M)), "a define of another form"
    return values


LEFT_SLOTS = _slots("LEFT_SLOT_POSITIONS")
RIGHT_SLOTS = _slots("RIGHT_SLOT_POSITIONS")
RESOURCE_IDS = _defines("resources/resource.h")  # e.g. RESOURCE_IDS["IDB_TARGET_HIT"] == 124
SPRITE_SIZES = _defines("resources/sprite_sizes.h")  # e.g. SPRITE_SIZES["TARGET_HIT_WIDTH"] == 61
LAYOUT = _layout()  # e.g. LAYOUT["SCORE_X"] == 310, LAYOUT["OVERLAY_FACE"] == "Tahoma"


def sprite_size(name):
    """(width, height) of a sprite by its file name, e.g. "left_mallet_raised"."""
    return SPRITE_SIZES[name.upper() + "_WIDTH"], SPRITE_SIZES[name.upper() + "_HEIGHT"]


def read_bmp(path):
    """A 24-bit bottom-up .bmp as (width, height, rows of (r, g, b))."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        base = offset + (height - 1 - y) * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x]) for x in range(width)])
    return width, height, rows


def share_shown(at, sprite, x, y):
    """The share of a sprite's drawn (non-white) pixels that at(px, py) gives back with the sprite's top left
    at (x, y); sprite is (width, height, rows) as read_bmp gives it."""
    w, h, rows = sprite
    drawn = shown = 0
    for r in range(h):
        for c in range(w):
            p = rows[r][c]
            if p == WHITE:
                continue
            drawn += 1
            shown += at(x + c, y + r) == p
    return shown / drawn
