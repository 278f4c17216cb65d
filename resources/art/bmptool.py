#!/usr/bin/env python3
# bmptool.py - turns rendered sprite PNGs into the game's 24-bit BMPs, and BMPs into preview PNGs.
#
#   bmptool.py tobmp SHEET.png OUT.bmp X Y W H
#                                        cut the W x H frame at (X, Y) out of the rendered
#                                        sheet, check nothing is drawn on or across its edge,
#                                        add the outline fringe, write an uncompressed
#                                        bottom-up 24-bit BMP (40-byte header, no palette)
#   bmptool.py preview IN.bmp OUT.png N  the BMP scaled up N times, on a grey checker
#                                        where it is exactly white, to check art and fringe
# Standard library only, so rendering needs no imaging package.
import struct
import sys
import zlib

WHITE = (255, 255, 255)


def read_png(path):
    """Returns (width, height, rows of (r, g, b, a)) for an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s: not a PNG" % path)
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit("%s: only 8-bit RGB/RGBA, non-interlaced" % path)
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = prev[i]
            corner = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        prev = line
        if channels == 4:
            rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        else:
            rows.append([tuple(line[x * 3:x * 3 + 3]) + (255,) for x in range(width)])
    return width, height, rows


def flatten(rows):
    """Composites RGBA over white."""
    out = []
    for row in rows:
        out.append([tuple((c * a + 255 * (255 - a) + 127) // 255 for c in (r, g, b))
                    for r, g, b, a in row])
    return out


def add_fringe(rows):
    """Pure white pixels touching the drawing take 2-3 % of their darkest
    neighbour, as an anti-aliased edge on a white page does: off white by a
    few levels, so the exact-white colour key leaves them drawn."""
    h, w = len(rows), len(rows[0])
    out = [list(r) for r in rows]
    for y in range(h):
        for x in range(w):
            if rows[y][x] != WHITE:
                continue
            darkest, ink = None, 0
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    if 0 <= y + dy < h and 0 <= x + dx < w:
                        p = rows[y + dy][x + dx]
                        d = 255 - min(p)
                        if d > 24 and d > ink:
                            darkest, ink = p, d
            if darkest is None:
                continue
            out[y][x] = tuple(255 - max(1, ((255 - c) * 25 + 500) // 1000) for c in darkest)
    return out


def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) // 4 * 4
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def read_bmp24(path):
    with open(path, "rb") as f:
        data = f.read()
    off, = struct.unpack("<I", data[10:14])
    _, w, h, _, bpp = struct.unpack("<IiiHH", data[14:30])
    if bpp != 24:
        sys.exit("%s: preview reads 24-bit BMPs only" % path)
    stride = (w * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(h)):
        line = data[off + y * stride:off + y * stride + w * 3]
        rows.append([(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]) for x in range(w)])
    return rows[::-1] if h > 0 else rows


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def preview(rows, scale):
    out = []
    for y in range(len(rows) * scale):
        line = []
        for x in range(len(rows[0]) * scale):
            p = rows[y // scale][x // scale]
            if p == WHITE:  # exactly white, the transparent key: show a checker
                p = (200, 200, 200) if (x // 4 + y // 4) % 2 else (230, 230, 230)
            line.append(p)
        out.append(line)
    return out


def main(argv):
    if len(argv) == 8 and argv[1] == "tobmp":
        _, _, rows = read_png(argv[2])
        x0, y0, w, h = (int(v) for v in argv[4:8])
        sheet = flatten(rows)
        if y0 + h + 1 > len(sheet) or x0 + w + 1 > len(sheet[0]):
            sys.exit("%s: frame past the sheet" % argv[3])
        # The frame's own outermost pixels and the ring around it must be white.
        ring = [(x, y) for y in range(y0 - 1, y0 + h + 1) for x in range(x0 - 1, x0 + w + 1)
                if x >= 0 and y >= 0 and not (x0 < x < x0 + w - 1 and y0 < y < y0 + h - 1)]
        touched = [(x - x0, y - y0) for x, y in ring if sheet[y][x] != WHITE]
        if touched:
            sys.exit("%s: art on or across the frame's edge at %s" % (argv[3], touched[:5]))
        frame = [row[x0:x0 + w] for row in sheet[y0:y0 + h]]
        write_bmp(argv[3], add_fringe(frame))
    elif len(argv) == 5 and argv[1] == "preview":
        write_png(argv[3], preview(read_bmp24(argv[2]), int(argv[4])))
    else:
        sys.exit("usage: bmptool.py tobmp SHEET.png OUT.bmp X Y W H | preview IN.bmp OUT.png N")


if __name__ == "__main__":
    main(sys.argv)
