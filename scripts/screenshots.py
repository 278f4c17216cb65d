#!/usr/bin/env python3
"""screenshots.py - the README's pictures, taken from the real program under its own Xvfb with the virtual pad.

Usage: scripts/screenshots.py [BUILD_DIR] [OUT_DIR]   (defaults: build, docs/images)

Writes game.png (the game with a pad plugged in, both targets standing: the
left stick holds the left mallet on the middle slot) and controller_page.png (the same after F1).
Each picture is read back before it is written: the mallets stand where the
pad and the rules put them, and F1 has replaced the overlay's rows.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
OUT = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "images"))
os.environ.setdefault("KORVANE_BINARY", os.path.join(BUILD, "korvane"))
os.environ.setdefault("KORVANE_VIRTUAL_PAD", os.path.join(BUILD, "virtual_pad.so"))
sys.path.insert(0, os.path.join(ROOT, "tests", "support", "virtual_pad"))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from pad_game import AXIS_LEFT_Y, ZONE_STICK, PadGame, Xvfb  # noqa: E402
from sprites import LEFT_SLOTS, RIGHT_SLOTS  # noqa: E402

OVERLAY = (5, 5, 130, 110)  # the default overlay's first rows, top left, clear of every sprite


def Targets(shot):
    """How many sides show a target standing in one of their slots."""
    return sum(any(shot.sprite_shown("target_normal", x, y) > 0.95 for x, y in slots)
               for slots in (LEFT_SLOTS, RIGHT_SLOTS))


def Save(shot, name):
    path = os.path.join(OUT, name)
    # -strip and no time chunks: the same picture makes the same file.
    subprocess.run(["convert", "-size", "%dx%d" % (shot.width, shot.height), "-depth", "8", "rgb:-",
                    "-strip", "-define", "png:exclude-chunks=date,time", "png:" + path],
                   input=shot.raw, check=True)
    print("%s (%d bytes)" % (path, os.path.getsize(path)))


def main():
    os.makedirs(OUT, exist_ok=True)
    with Xvfb() as x:
        game = PadGame(x)
        try:
            if not game.wait_for("read", 3):
                sys.exit("the game never read the pad:\n" + game.error_output())
            game.send("axis %d %d" % (AXIS_LEFT_Y, ZONE_STICK[1]))
            game.settle()
            left = ("left_mallet_raised", LEFT_SLOTS[1][0] - 50, LEFT_SLOTS[1][1])
            right = ("right_mallet_raised", RIGHT_SLOTS[0][0] + 50, RIGHT_SLOTS[0][1])
            # The targets take their first slots at the first jump, 800 ms in.
            shot = game.shot_until(lambda s: s.sprite_shown(*left) > 0.95 and Targets(s) == 2)
            if Targets(shot) != 2:
                sys.exit("the targets are not standing in their slots")
            for sprite in (left, right):
                if shot.sprite_shown(*sprite) <= 0.95:
                    sys.exit("%s is not where the game puts it" % (sprite,))
            Save(shot, "game.png")
            before = shot.area(*OVERLAY)
            game.key("F1")
            page = game.shot_until(lambda s: s.area(*OVERLAY) != before)
            if page.area(*OVERLAY) == before or page.sprite_shown(*left) <= 0.95:
                sys.exit("F1 did not bring the controller page over the same scene")
            Save(page, "controller_page.png")
            game.key("Escape")
            if game.wait(10) != 0:
                sys.exit("the game did not end with 0 on Esc:\n" + game.error_output())
        finally:
            game.close()


if __name__ == "__main__":
    main()
