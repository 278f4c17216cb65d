#!/usr/bin/env python3
# make_icon.py - draws the application icon (a small window holding a red burst) into an .ico.
#
#   make_icon.py OUT.ico
# Six images: 16 x 16, 32 x 32 and 48 x 48, each in 16 colours (4-bit) and
# 256 colours (8-bit), with a 1-bit transparency mask. Standard library only.
import math
import struct
import sys

SIZES = (16, 32, 48)
SAMPLES = 4  # per pixel and axis

OUTLINE = (40, 40, 48)
TITLE_TOP = (70, 130, 230)
TITLE_BOTTOM = (24, 64, 168)
CLIENT = (246, 246, 246)
BUTTON = (220, 226, 236)
RIM = (255, 210, 30)
RED = (228, 38, 27)

# The 16-colour palette: index 0 stays black, the transparent pixels' colour.
PALETTE_16 = [
    (0, 0, 0), OUTLINE, (96, 96, 104), (160, 160, 168), BUTTON, CLIENT, (255, 255, 255),
    TITLE_TOP, (47, 97, 199), TITLE_BOTTOM, (12, 32, 96), RIM, (250, 150, 40), RED,
    (140, 20, 16), (255, 240, 160),
]


def palette_256():
    cube = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    extra = [c for c in PALETTE_16 if c not in cube]
    greys = [(v, v, v) for v in range(8, 256, 10) if (v, v, v) not in cube]
    pal = cube + extra + greys
    return (pal + [(0, 0, 0)] * 256)[:256]


def star_radius(angle, outer, inner, points):
    # Distance to a star's edge in direction angle: a zig-zag between the radii.
    phase = (angle / (2 * math.pi) * points) % 1.0
    t = abs(phase - 0.5) * 2  # 1 at a tip, 0 between tips
    return inner + (outer - inner) * t


def sample(u, v):
    """Colour at (u, v) in a unit square, or None outside the icon."""
    m = 0.06
    if not (m <= u <= 1 - m and m + 0.04 <= v <= 1 - m - 0.02):
        return None
    edge = 0.055
    if u < m + edge or u > 1 - m - edge or v < m + 0.04 + edge or v > 1 - m - 0.02 - edge:
        return OUTLINE
    if v < 0.3:
        if 0.68 < u < 0.86 and 0.16 < v < 0.24:
            return BUTTON
        t = (v - 0.15) / 0.15
        return tuple(round(a + (b - a) * t) for a, b in zip(TITLE_TOP, TITLE_BOTTOM))
    if v < 0.33:
        return OUTLINE
    cx, cy = 0.5, 0.615
    du, dv = u - cx, v - cy
    r = math.hypot(du, dv)
    angle = math.atan2(dv, du)
    if r < star_radius(angle, 0.22, 0.15, 10) - 0.05:
        return RED
    if r < star_radius(angle, 0.27, 0.19, 10):
        return RIM
    return CLIENT


def render(size):
    """Rows of (colour or None), top row first."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = []
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = sample((x + (sx + 0.5) / SAMPLES) / size, (y + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        hits.append(c)
            if len(hits) * 2 < SAMPLES * SAMPLES:
                row.append(None)
            else:
                row.append(tuple(sum(c[i] for c in hits) // len(hits) for i in range(3)))
        rows.append(row)
    return rows


def nearest(colour, palette):
    best, index = None, 0
    for i, p in enumerate(palette):
        d = sum((a - b) ** 2 for a, b in zip(colour, p))
        if best is None or d < best:
            best, index = d, i
    return index


def icon_image(rows, bpp, palette):
    """One .ico image: info header (height doubled), palette, colour bits, mask."""
    size = len(rows)
    colour_stride = (size * bpp + 31) // 32 * 4
    mask_stride = (size + 31) // 32 * 4
    colour, mask = bytearray(), bytearray()
    for row in reversed(rows):  # bottom-up
        indices = [0 if c is None else nearest(c, palette[1:]) + 1 for c in row]
        bits = bytearray(colour_stride)
        for x, i in enumerate(indices):
            if bpp == 8:
                bits[x] = i
            else:
                bits[x // 2] |= i << (0 if x % 2 else 4)
        colour += bits
        mbits = bytearray(mask_stride)
        for x, c in enumerate(row):
            if c is None:
                mbits[x // 8] |= 0x80 >> (x % 8)
        mask += mbits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + table + bytes(colour) + bytes(mask)


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: make_icon.py OUT.ico")
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, 4, icon_image(rows, 4, PALETTE_16)))
        images.append((size, 8, icon_image(rows, 8, palette_256())))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, bpp, data in images:
        directory += struct.pack("<BBBBHHII", size, size, 16 if bpp == 4 else 0, 0, 1, bpp,
                                 len(data), offset + len(body))
        body += data
    with open(argv[1], "wb") as f:
        f.write(directory + body)


if __name__ == "__main__":
    main(sys.argv)
