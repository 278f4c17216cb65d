#!/usr/bin/env python3
"""page_cpu.py - the real game's CPU under its own Xvfb, with the virtual pad at rest, on each overlay page in turn (5 s each, from /proc).

Run from the top of the tree after a build: python3 bench/page_cpu.py (KORVANE_BINARY and
KORVANE_VIRTUAL_PAD as for the whole-program tests).
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support", "virtual_pad"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
from pad_game import PadGame, Xvfb  # noqa: E402


def Cpu(pid):
    """User and system seconds the process has used."""
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    xvfb = Xvfb()
    game = PadGame(xvfb)
    try:
        if not game.wait_for("read", 3):
            sys.exit("the game never read the pad")
        time.sleep(1)

        def measure(label, seconds=5):
            c0, t0 = Cpu(game.proc.pid), time.time()
            time.sleep(seconds)
            c1, t1 = Cpu(game.proc.pid), time.time()
            print("%-34s %5.1f %% of a core" % (label, 100 * (c1 - c0) / (t1 - t0)))

        measure("default frame")
        for label in ("controller page", "stick view", "default frame again"):
            game.key("F1")
            time.sleep(0.5)
            measure(label)
        game.key("Escape")
        game.wait(20)
    finally:
        game.close()
        xvfb.close()


if __name__ == "__main__":
    main()
