#!/usr/bin/env python3
"""stick_view.py - the real binary's stick view, with the virtual pad preloaded: presses the polls missed, bounces, a circle's and a square's roundness, read back from the screen as text."""
import math
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support", "virtual_pad"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from pad_game import PadGame, Xvfb  # noqa: E402

ROOT = os.path.join(HERE, "..", "..")
READ_CELLS = os.environ.get("KORVANE_READ_CELLS", os.path.join(ROOT, "build", "tests", "e2e", "read_cells"))
SHOTS = os.environ.get("KORVANE_STICK_VIEW_SHOTS")  # a folder to keep the screenshots in, for a person to look at

AXIS_LEFT_X, AXIS_LEFT_Y = 0, 1  # SDL's game-controller order, which the virtual pad keeps
BUTTON_SOUTH = 0  # the game's record button 1, the left strike


def Layout():
    """The stick view's places, as display/stick_view.h writes them once."""
    with open(os.path.join(ROOT, "display", "stick_view.h")) as f:
        header = f.read()

    def number(name):
        return int(re.search(r"const int %s = (\d+);" % name, header).group(1))

    def numbers(name):
        return [int(v) for v in re.search(r"const int %s\[\d+\] = \{([^}]*)\};" % name, header).group(1).split(",")]

    rows = re.search(r"enum StickFigureRow \{([^}]*)\}", header).group(1)
    rows = [r.strip() for r in rows.split(",") if r.strip()]
    return {
        "column_x": numbers("STICK_COLUMN_X"),
        "value_dx": number("STICK_VALUE_DX"),
        "figures_y": number("STICK_FIGURES_Y"),
        "step": number("STICK_ROW_STEP"),
        "rows": {name: i for i, name in enumerate(rows)},
        "press_y": number("STICK_PRESS_Y"),
        "press_x": numbers("STICK_PRESS_CELL_X"),
        "title_y": number("STICK_TITLE_Y"),
    }


L = Layout()


def Percents(low, high):
    """'%.1f %' texts from low to high, a tenth apart."""
    return ["%.1f %%" % (t / 10) for t in range(int(round(low * 10)), int(round(high * 10)) + 1)]


class Screen:
    """One screenshot, whose cells are read as text by the layer's own drawing of each text it may show."""

    def __init__(self, game, keep_as=None):
        self.raw = subprocess.run(["import", "-display", game.xvfb.display, "-window", "root", "-depth", "8", "rgb:-"],
                                  check=True, capture_output=True).stdout
        assert len(self.raw) == 640 * 480 * 3, len(self.raw)
        if keep_as and SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            subprocess.run(["import", "-display", game.xvfb.display, "-window", "root",
                            os.path.join(SHOTS, keep_as + ".png")], check=True)

    def read(self, cells):
        """For each (x, y, width, texts): the text the cell shows, or None."""
        with tempfile.NamedTemporaryFile(suffix=".rgb") as f:
            f.write(self.raw)
            f.flush()
            query = "".join("%d %d %d\t%s\n" % (x, y, w, "\t".join(texts)) for x, y, w, texts in cells)
            out = subprocess.run([READ_CELLS, f.name], input=query, capture_output=True, text=True, check=True).stdout
        answers = []
        for (x, y, w, texts), line in zip(cells, out.splitlines()):
            index = int(line.split()[0])
            answers.append(texts[index] if index >= 0 else None)
        return answers

    def figure(self, side, row, texts):
        x = L["column_x"][side] + L["value_dx"]
        y = L["figures_y"] + L["rows"][row] * L["step"]
        return self.read([(x, y, 140, texts)])[0]

    def press_row(self, row, cells):
        """The cells of one press row, each read against its own texts."""
        y = L["press_y"] + (2 + row) * L["step"]
        xs = L["press_x"] + [640]
        return self.read([(xs[i], y, xs[i + 1] - xs[i], texts) for i, texts in enumerate(cells)])


def Number(text):
    return float(text.split()[0]) if text else None


class StickView(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb()
        self.game = PadGame(self.xvfb, env={"KORVANE_VPAD_EACH_REPORT": "1"})
        self.assertTrue(self.game.wait_for("read", 3), "the game never read the pad:\n" + self.game.error_output())
        self.game.key("F1")
        self.game.key("F1")
        deadline = time.time() + 10
        while True:
            title = Screen(self.game).read([(L["column_x"][0], L["title_y"], 140, ["Left stick (X, Y)"])])[0]
            if title or time.time() > deadline:
                break
            time.sleep(0.05)
        self.assertEqual(title, "Left stick (X, Y)", "F1 twice did not show the stick view")
        self.game.settle()

    def tearDown(self):
        self.game.close()
        self.xvfb.close()

    def screen_until(self, shows, keep_as=None, timeout=5):
        """Screenshots until one shows what the predicate looks for; the last one."""
        deadline = time.time() + timeout
        while True:
            screen = Screen(self.game)
            if shows(screen) or time.time() > deadline:
                return Screen(self.game, keep_as) if keep_as else screen
            time.sleep(0.05)

    def drive(self, points, step_s=0.008):
        """The left stick through these deflections (x right, y up), both axes at once at each."""
        for x, y in points:
            ax = max(-32768, min(32767, int(round(x * 32767))))
            ay = max(-32768, min(32767, int(round(-y * 32767))))
            self.game.send("axis %d %d" % (AXIS_LEFT_X, ax), "axis %d %d" % (AXIS_LEFT_Y, ay))
            time.sleep(step_s)
        self.game.settle()

    def test_a_press_and_release_3ms_apart_between_polls_is_a_press_the_polls_missed(self):
        # Both on the game's own thread, 3 ms apart, so that no poll comes between them.
        self.game.send("button %d 1" % BUTTON_SOUTH, "pause 3", "button %d 0" % BUTTON_SOUTH)
        self.game.settle()
        want = ["button 1", "buffer 1", "polls 0", "missed 1", "bounce 0"]
        screen = self.screen_until(lambda s: s.press_row(0, [[w] for w in want]) == want)
        self.assertEqual(screen.press_row(0, [[w] for w in want]), want)

    def test_press_release_press_within_10ms_is_one_bounce(self):
        self.game.send("button %d 1" % BUTTON_SOUTH, "pause 2", "button %d 0" % BUTTON_SOUTH, "pause 4",
                       "button %d 1" % BUTTON_SOUTH)
        self.game.settle()
        bounces = ["bounce 1, last %d ms" % ms for ms in range(0, 26)]
        cells = [["button 1"], ["buffer 2"], ["polls 1"], ["missed 1"], bounces]
        screen = self.screen_until(lambda s: None not in s.press_row(0, cells))
        got = screen.press_row(0, cells)
        self.assertEqual(got[:4], ["button 1", "buffer 2", "polls 1", "missed 1"])
        self.assertIsNotNone(got[4], "no bounce shown")
        # SDL stamps each change as it reads it, here as each one comes: the release and the new
        # press lie at least the 4 ms of the pause apart, and within the bounce's 25 ms.
        gap = int(got[4].split()[3])
        self.assertGreaterEqual(gap, 4)
        self.assertLessEqual(gap, 25)
        self.game.send("button %d 0" % BUTTON_SOUTH)

    def turn(self, shape, turns=2, step_deg=1.5):
        points = []
        for i in range(int(360 * turns / step_deg)):
            a = math.radians(i * step_deg)
            points.append(shape(a))
        self.drive(points)

    def roundness(self, keep_as, reach_range, mean_range, worst_range):
        def figures(screen):
            return (screen.figure(0, "STICK_ROW_MEAN_REACH", Percents(*reach_range)),
                    screen.figure(0, "STICK_ROW_MEAN_DEVIATION", Percents(*mean_range)),
                    screen.figure(0, "STICK_ROW_WORST_DEVIATION", Percents(*worst_range)),
                    screen.figure(0, "STICK_ROW_DIRECTIONS", ["%d of 36" % n for n in range(37)]))
        screen = self.screen_until(lambda s: None not in figures(s), keep_as=keep_as)
        reach, mean, worst, directions = figures(screen)
        sys.stderr.write("%s: mean reach %s, off the circle mean %s, worst %s, %s directions\n"
                         % (keep_as, reach, mean, worst, directions))
        return Number(reach), Number(mean), Number(worst), directions

    def test_a_circle_of_90_per_cent_reads_its_roundness(self):
        self.turn(lambda a: (0.9 * math.cos(a), 0.9 * math.sin(a)))
        reach, mean, worst, directions = self.roundness("circle", (80, 100), (0, 20), (0, 30))
        self.assertEqual(directions, "36 of 36")
        self.assertAlmostEqual(reach, 90.0, delta=2.0)
        self.assertAlmostEqual(mean, 10.0, delta=2.0)
        self.assertAlmostEqual(worst, 10.0, delta=2.0)

    def test_a_square_reads_the_squares_figure(self):
        def square(a):
            c, s = math.cos(a), math.sin(a)
            m = max(abs(c), abs(s))
            return c / m, s / m
        self.turn(square)
        reach, mean, worst, directions = self.roundness("square", (100, 130), (0, 40), (20, 60))
        # A square gate measured against its circle in 36 directions of 10 degrees: 17.2 % off on
        # average, 41.4 % in the corners (tests/controller/stick_geometry_test.cpp derives both).
        self.assertEqual(directions, "36 of 36")
        self.assertAlmostEqual(mean, 17.2, delta=2.0)
        self.assertAlmostEqual(worst, 41.4, delta=2.0)
        self.assertAlmostEqual(reach, 117.2, delta=2.0)


if __name__ == "__main__":
    unittest.main()
