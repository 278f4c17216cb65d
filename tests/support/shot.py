"""shot.py - a screenshot of the game's 640 x 480 screen, read pixel by pixel against the sprite bitmaps."""
import os
import subprocess

from sprites import WHITE, read_bmp, share_shown

RESOURCES = os.environ.get("KORVANE_RESOURCES",
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))
SPRITES = {}


def Sprite(name):
    """A sprite bitmap of the resources as (width, height, rows of (r, g, b)), read once."""
    if name not in SPRITES:
        SPRITES[name] = read_bmp(os.path.join(RESOURCES, name + ".bmp"))
    return SPRITES[name]


class Shot:
    """The whole 640 x 480 screen of an X display."""
    width, height = 640, 480

    def __init__(self, display):
        self.raw = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "rgb:-"],
                                  check=True, capture_output=True).stdout
        assert len(self.raw) == self.width * self.height * 3, len(self.raw)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return self.raw[i], self.raw[i + 1], self.raw[i + 2]

    def sprite_shown(self, name, x, y):
        """The share of the sprite's drawn (non-white) pixels found on screen at (x, y)."""
        return share_shown(self.at, Sprite(name), x, y)

    def area(self, x0, y0, x1, y1):
        """The pixels of a rectangle, to compare with the same rectangle of another shot."""
        return b"".join(self.raw[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1))

    def red_pixels(self):
        """Where the score's pure red is, in the band the score is drawn in."""
        return sorted((x, y) for y in range(225, 300) for x in range(0, self.width) if self.at(x, y) == (255, 0, 0))

    def ink(self, x0, y0, x1, y1):
        """How many pixels of the rectangle are not white."""
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if self.at(x, y) != WHITE)
