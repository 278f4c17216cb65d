"""sprites.py - what the whole-program tests share: the game's slot positions and its sprite bitmaps."""
import struct

WHITE = (255, 255, 255)
LEFT_SLOTS = [(209, 70), (179, 190), (209, 310)]
RIGHT_SLOTS = [(370, 70), (400, 190), (370, 310)]


def read_bmp(path):
    """A 24-bit bottom-up .bmp as (width, height, rows of (r, g, b))."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        base = offset + (height - 1 - y) * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x]) for x in range(width)])
    return width, height, rows
