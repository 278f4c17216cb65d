#!/usr/bin/env python3
"""pad_choice.py - the real binary with three virtual pads: the controller page lists them, F2 moves play round them, F3 rumbles the one in use."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "virtual_pad"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pad_game import AXIS_LEFT_Y, ZONE_STICK, PadGame, Xvfb  # noqa: E402
from sprites import LEFT_SLOTS  # noqa: E402

PADS = 3
ROW_TEXT = os.environ.get("KORVANE_ROW_TEXT", "")
# The page's list: a title row, two rows a pad, the force-feedback line (display/device_list.h).
TITLE_Y, FIRST_Y, ROW_STEP, FORCE_Y = 283, 298, 15, 388
# The raised left mallet beside a left slot; the band of the list covers the bottom slot.
MALLET = [(x - 50, y) for x, y in LEFT_SLOTS]


def Names(n):
    return "Korvane Virtual Pad" if n == 0 else "Korvane Virtual Pad %d" % (n + 1)


class PadChoice(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb()
        self.game = PadGame(self.xvfb, env={"KORVANE_VPAD_COUNT": str(PADS), "KORVANE_VPAD_MODELS": "1",
                                                 "KORVANE_VPAD_RUMBLE": "1"})
        self.assertTrue(self.game.wait_for("attach", PADS), "the pads never came:\n" + self.game.error_output())
        self.assertTrue(self.game.wait_for("read", 3), "the game never read a pad:\n" + self.game.error_output())
        self.page()

    def tearDown(self):
        self.game.close()
        self.xvfb.close()

    def page(self):
        self.game.key("F1")
        self.game.settle()

    def mallet_slot(self):
        shot = self.game.shot()
        shown = [shot.sprite_shown("left_mallet_raised", x, y) for x, y in MALLET[:2]]
        best = max(range(2), key=lambda i: shown[i])
        return best if shown[best] > 0.95 else None

    def wait_slot(self, slot, timeout=5):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.mallet_slot() == slot:
                return True
            time.sleep(0.05)
        return False

    def rumbles(self):
        """(pad, low, high) of every call SDL made to a pad's Rumble, in order."""
        with open(self.game.log) as f:
            lines = f.read().split("\0")[0].splitlines()
        out = []
        for line in lines:
            f = line.split()
            if len(f) == 5 and f[0] == "rumble":
                out.append((int(f[2]), int(f[3]), int(f[4])))
        return out

    def test_f2_moves_play_to_the_next_pad_and_round_again(self):
        for step, plays in enumerate([0, 1, 2, 0]):
            with self.subTest(step=step, plays=plays):
                if step:
                    self.game.key("F2")
                    self.game.settle()
                for other in range(PADS):
                    if other != plays:
                        self.game.send("pad %d axis %d %d" % (other, AXIS_LEFT_Y, ZONE_STICK[1]))
                self.game.settle()
                time.sleep(0.2)
                self.assertEqual(self.mallet_slot(), 0, "another pad than %d moved the mallet" % plays)
                self.game.send("pad %d axis %d %d" % (plays, AXIS_LEFT_Y, ZONE_STICK[1]))
                self.assertTrue(self.wait_slot(1), "pad %d does not move the mallet" % plays)
                for pad in range(PADS):
                    self.game.send("pad %d axis %d %d" % (pad, AXIS_LEFT_Y, ZONE_STICK[0]))
                self.assertTrue(self.wait_slot(0), "the mallet did not come back up")

    def test_f3_reaches_the_rumble_of_the_pad_in_use(self):
        for plays in [0, 1]:
            with self.subTest(plays=plays):
                if plays:
                    self.game.key("F2")
                    self.game.settle()
                before = len(self.rumbles())
                self.game.key("F3")
                deadline = time.time() + 10
                while time.time() < deadline and not (self.rumbles()[before:] and
                                                      self.rumbles()[-1][1:] == (0, 0) and
                                                      len(self.rumbles()) - before >= 12):
                    time.sleep(0.1)
                calls = self.rumbles()[before:]
                self.assertTrue(calls, "F3 reached no pad's motors")
                self.assertEqual({pad for pad, _, _ in calls}, {plays}, calls)
                strong = [(low, high) for _, low, high in calls if (low, high) != (0, 0)]
                self.assertEqual(strong[:2], [(32768, 32768), (65535, 65535)], calls)
                self.assertEqual(set(strong[2:]), {(65535, 0), (0, 65535)}, calls)
                self.assertGreaterEqual(len(strong[2:]), 6, calls)  # the sine's half periods take turns
                self.assertEqual(calls[-1][1:], (0, 0), calls)

    @unittest.skipUnless(ROW_TEXT, "needs KORVANE_ROW_TEXT, the program that draws rows as the game does")
    def test_the_page_lists_every_pad_with_its_name_and_ids(self):
        rows = [(TITLE_Y, "Controllers attached: 3   F2: play with the next   F3: force-feedback test   ")]
        for n in range(PADS):
            marked = ">" if n == 0 else " "
            rows.append((FIRST_Y + 2 * n * ROW_STEP, "%s %d. %s  (instance: %s)   VID 4B56  PID %04X" %
                         (marked, n + 1, Names(n), Names(n), 0x0001 + 0x100 * n)))
        rows.append((FORCE_Y, "F3 force-feedback test: not played yet"))
        time.sleep(1.2)  # the list is taken again every second
        texts = [t for _, t in rows]
        drawn = subprocess.run([ROW_TEXT], input="".join(t + "\n" for t in texts), capture_output=True, text=True,
                               timeout=60, env=dict(os.environ, SDL_VIDEODRIVER="dummy")).stdout.splitlines()
        self.assertEqual(len(drawn), len(rows), "the row program drew nothing")
        shot = self.game.shot()
        for (y, text), line in zip(rows, drawn):
            with self.subTest(row=text):
                pixels = line.split()
                differ = sum(1 for i, p in enumerate(pixels)
                             if shot.at(i % 640, y + i // 640) != tuple(bytes.fromhex(p)))
                self.assertEqual(differ, 0, "%d pixels differ from '%s' at y=%d" % (differ, text, y))
        # The second row of each pad: its guid (not known here) between fixed parts.
        for n in range(PADS):
            y = FIRST_Y + (2 * n + 1) * ROW_STEP
            self.assertGreater(shot.ink(5, y, 635, y + 12), 200, "pad %d has no second row" % n)


if __name__ == "__main__":
    unittest.main()
