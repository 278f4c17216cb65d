#!/usr/bin/env python3
"""compare_frames.py - the Windows build's first frame against the native build's, region by region.

Usage: compare_frames.py WINDOWS.rgb NATIVE.rgb RESOURCES_DIR
       compare_frames.py --drawn SHOT.rgb      (exit 0 once a whole frame is on the screen)

Shots are raw 640x480 RGB, 8 bits a channel (import -depth 8 rgb:FILE).
What both builds draw from the same bitmaps with the same blits must match
to the pixel: the white field, the raised mallets at slot 0 and any target.
Text goes through two different font rasterisers (Wine's, ours), so the
overlay rows and the red score are compared by where their ink lies only.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sprites import LEFT_SLOTS, RIGHT_SLOTS, WHITE, read_bmp  # noqa: E402

WIDTH, HEIGHT = 640, 480
# Raised mallets stand 50 px outside their slot's target corner.
MALLETS = [("left_mallet_raised", LEFT_SLOTS[0][0] - 50, LEFT_SLOTS[0][1]),
           ("right_mallet_raised", RIGHT_SLOTS[0][0] + 50, RIGHT_SLOTS[0][1])]
OVERLAY = (0, 0, 159, 160)  # x0, y0, x1, y1 (exclusive): the small text, left of the left mallet
OVERLAY_ROWS = [5 + 15 * k for k in range(10)]
SCORE = (300, 215, 400, 300)
SCORE_ORIGIN = (310, 225)
TEXT_SLACK = 4  # px a text edge may move between the two rasterisers


class Shot:
    def __init__(self, path):
        self.raw = open(path, "rb").read()
        if len(self.raw) != WIDTH * HEIGHT * 3:
            raise SystemExit("%s: %d bytes, not a 640x480 RGB shot" % (path, len(self.raw)))

    def at(self, x, y):
        i = (y * WIDTH + x) * 3
        return self.raw[i], self.raw[i + 1], self.raw[i + 2]

    def ink(self, box):
        x0, y0, x1, y1 = box
        return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if self.at(x, y) != WHITE]


def bbox(points):
    if not points:
        return None
    return (min(x for x, _ in points), min(y for _, y in points),
            max(x for x, _ in points) + 1, max(y for _, y in points) + 1)


def in_box(x, y, box):
    return box[0] <= x < box[2] and box[1] <= y < box[3]


class Comparison:
    def __init__(self):
        self.failures = 0

    def check(self, ok, what):
        print("%s  %s" % ("ok  " if ok else "FAIL", what))
        if not ok:
            self.failures += 1


def opaque_pixels(sprite, x0, y0):
    """{(x, y): colour} of the sprite's non-key pixels placed at (x0, y0)."""
    w, h, rows = sprite
    return {(x0 + c, y0 + r): rows[r][c] for r in range(h) for c in range(w) if rows[r][c] != WHITE}


def compare(win, nat, resources):
    cmp = Comparison()
    shots = [("windows", win), ("native", nat)]
    load = lambda name: read_bmp(os.path.join(resources, name + ".bmp"))

    # Mallets: every opaque sprite pixel, exactly, in both.
    mallet_pixels = {}
    for name, x0, y0 in MALLETS:
        pixels = opaque_pixels(load(name), x0, y0)
        mallet_pixels.update(pixels)
        for label, shot in shots:
            wrong = sum(1 for (x, y), p in pixels.items() if shot.at(x, y) != p)
            cmp.check(wrong == 0, "%-7s %s at (%d, %d): %d of %d sprite pixels differ"
                      % (label, name, x0, y0, wrong, len(pixels)))

    # Targets: timers move them from 800 ms on, so a slot may or may not
    # hold one in a first frame; where one stands it must be exact.
    target = load("target_normal")
    tw, th = target[0], target[1]
    target_boxes = []
    for side, slots in [("left", LEFT_SLOTS), ("right", RIGHT_SLOTS)]:
        for i, (x0, y0) in enumerate(slots):
            box = (x0, y0, x0 + tw, y0 + th)
            target_boxes.append(box)
            pixels = opaque_pixels(target, x0, y0)
            for label, shot in shots:
                uncovered = {xy: p for xy, p in pixels.items() if xy not in mallet_pixels}
                drawn = sum(1 for (x, y), p in uncovered.items() if shot.at(x, y) == p)
                blank = sum(1 for (x, y) in uncovered if shot.at(x, y) == WHITE)
                state = "target" if drawn == len(uncovered) else "empty" if blank == len(uncovered) else "broken"
                cmp.check(state != "broken", "%-7s %s target slot %d: %s (%d exact, %d white of %d)"
                          % (label, side, i, state, drawn, blank, len(uncovered)))

    # The field: everything outside the text and the sprites is white, the
    # same in both, so the two frames also agree there pixel for pixel.
    for label, shot in shots:
        stray = [(x, y) for y in range(HEIGHT) for x in range(WIDTH)
                 if not in_box(x, y, OVERLAY) and not in_box(x, y, SCORE) and (x, y) not in mallet_pixels
                 and not any(in_box(x, y, b) for b in target_boxes) and shot.at(x, y) != WHITE]
        cmp.check(not stray, "%-7s white field: %d non-white pixels outside text and sprites%s"
                  % (label, len(stray), " (first at %s)" % (stray[0],) if stray else ""))
    differing = sum(1 for y in range(HEIGHT) for x in range(WIDTH) if win.at(x, y) != nat.at(x, y))
    text_diff = sum(1 for y in range(HEIGHT) for x in range(WIDTH)
                    if (in_box(x, y, OVERLAY) or in_box(x, y, SCORE)) and win.at(x, y) != nat.at(x, y))
    print("info  %d pixels differ in all, %d of them in the text areas" % (differing, text_diff))

    # The score: red ink (red over white keeps R at 255) starting at its origin.
    boxes = {}
    for label, shot in shots:
        ink = shot.ink(SCORE)
        not_red = sum(1 for x, y in ink if shot.at(x, y)[0] < 240 or abs(shot.at(x, y)[1] - shot.at(x, y)[2]) > 8)
        pure = sum(1 for x, y in ink if shot.at(x, y) == (255, 0, 0))
        boxes[label] = bbox(ink)
        cmp.check(pure >= 100 and not_red == 0, "%-7s score: %d ink pixels, %d pure red, %d not red, box %s"
                  % (label, len(ink), pure, not_red, boxes[label]))
        b = boxes[label]
        cmp.check(b is not None and b[0] >= SCORE_ORIGIN[0] and b[1] >= SCORE_ORIGIN[1]
                  and b[0] - SCORE_ORIGIN[0] <= 12 and b[1] - SCORE_ORIGIN[1] <= 20,
                  "%-7s score starts right of and below (%d, %d)" % ((label,) + SCORE_ORIGIN))
    if boxes["windows"] and boxes["native"]:
        moved = max(abs(a - b) for a, b in zip(boxes["windows"], boxes["native"]))
        cmp.check(moved <= TEXT_SLACK, "score boxes agree within %d px (largest edge difference %d)"
                  % (TEXT_SLACK, moved))

    # The overlay: ink in each of the ten rows, starting at x = 5, in both.
    for k, y0 in enumerate(OVERLAY_ROWS):
        row = (OVERLAY[0], y0, OVERLAY[2], y0 + 15)
        found = {label: bbox(shot.ink(row)) for label, shot in shots}
        counts = {label: len(shot.ink(row)) for label, shot in shots}
        ok = all(b is not None and abs(b[0] - 5) <= 1 for b in found.values())
        if ok:
            w, n = found["windows"], found["native"]
            ok = abs(w[1] - n[1]) <= TEXT_SLACK and abs(w[3] - n[3]) <= TEXT_SLACK
        cmp.check(ok, "overlay row %d (y %d): ink %d windows / %d native, boxes %s / %s"
                  % (k, y0, counts["windows"], counts["native"], found["windows"], found["native"]))
    return cmp.failures


def drawn(shot):
    """A whole frame is up: white corners and the red score."""
    corners = [(0, HEIGHT - 1), (WIDTH - 1, 0), (WIDTH - 1, HEIGHT - 1)]
    return all(shot.at(x, y) == WHITE for x, y in corners) and any(
        shot.at(x, y) == (255, 0, 0) for x, y in shot.ink(SCORE))


def main(argv):
    if len(argv) == 3 and argv[1] == "--drawn":
        return 0 if drawn(Shot(argv[2])) else 1
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    failures = compare(Shot(argv[1]), Shot(argv[2]), argv[3])
    print("frames %s: %d mismatch%s" % ("match" if not failures else "differ", failures,
                                         "" if failures == 1 else "es"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
