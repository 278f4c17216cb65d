#!/usr/bin/env python3
"""pad_play.py - the real binary played with the virtual pad: sticks move the mallets, a held button scores, an unplug lets go."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "virtual_pad"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pad_game import AXIS_LEFT_Y, AXIS_RIGHT_Y, BUTTON_SOUTH, ZONE_STICK, PadGame, Xvfb  # noqa: E402
from sprites import LEFT_SLOTS, RIGHT_SLOTS  # noqa: E402

# Where each side's raised mallet is drawn for a slot at (x, y).
SIDES = [
    ("left", AXIS_LEFT_Y, "left_mallet_raised", [(x - 50, y) for x, y in LEFT_SLOTS]),
    ("right", AXIS_RIGHT_Y, "right_mallet_raised", [(x + 50, y) for x, y in RIGHT_SLOTS]),
]
LEFT_BUTTON_ROW = (5, 80, 150, 95)  # the "Left Button Down = ..." row, left of where a top-slot mallet is drawn


def TargetSlot(shot):
    """The slot the left target stands in, or None while none is drawn."""
    shown = [max(shot.sprite_shown("target_normal", x, y), shot.sprite_shown("target_hit", x, y))
             for x, y in LEFT_SLOTS]
    best = max(range(3), key=lambda i: shown[i])
    return best if shown[best] > 0.5 else None


class PadPlay(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb()
        self.game = PadGame(self.xvfb)
        self.assertTrue(self.game.wait_for("read", 3), "the game never read the pad:\n" + self.game.error_output())

    def tearDown(self):
        self.game.close()
        self.xvfb.close()

    def test_a_stick_in_each_zone_moves_its_mallet_there(self):
        for side, axis, sprite, places in SIDES:
            for slot in [2, 1, 0, 2]:
                with self.subTest(side=side, slot=slot):
                    self.game.send("axis %d %d" % (axis, ZONE_STICK[slot]))
                    self.game.settle()
                    shot = self.game.shot_until(lambda s: s.sprite_shown(sprite, *places[slot]) > 0.95)
                    shown = [shot.sprite_shown(sprite, x, y) for x, y in places]
                    self.assertGreater(shown[slot], 0.95, shown)
                    self.assertLess(max(shown[s] for s in range(3) if s != slot), 0.5, shown)

    def test_a_held_button_scores_until_the_pad_is_unplugged(self):
        released_row = self.game.shot().area(*LEFT_BUTTON_ROW)
        score = self.game.shot().red_pixels()
        self.game.send("button %d 1" % BUTTON_SOUTH)
        # Follow the target with the stick until the held button has scored.
        deadline = time.time() + 15
        slot = None
        while time.time() < deadline:
            shot = self.game.shot()
            if shot.red_pixels() != score:
                break
            target = TargetSlot(shot)
            if target is not None and target != slot:
                slot = target
                self.game.send("axis %d %d" % (AXIS_LEFT_Y, ZONE_STICK[slot]))
            time.sleep(0.05)
        else:
            self.fail("the held button never scored")
        self.assertTrue(self.game.shot().area(*LEFT_BUTTON_ROW) != released_row, "the row reads Yes")

        self.game.send("unplug")
        self.assertTrue(self.game.wait_for("detach"))
        time.sleep(0.5)  # a strike shown at the unplug is over
        first = self.game.shot_until(lambda s: s.area(*LEFT_BUTTON_ROW) == released_row)
        mallet = [first.sprite_shown("left_mallet_raised", x, y) for x, y in SIDES[0][3]]
        at = max(range(3), key=lambda i: mallet[i])
        self.assertGreater(mallet[at], 0.95, "the mallet is raised again")
        self.assertTrue(first.area(*LEFT_BUTTON_ROW) == released_row, "the row reads No")
        # The target moves on meanwhile: a stuck button would strike whenever it came by.
        for _ in range(8):
            time.sleep(0.25)
            shot = self.game.shot()
            self.assertEqual(shot.red_pixels(), first.red_pixels(), "the score stays")
            self.assertGreater(shot.sprite_shown("left_mallet_raised", *SIDES[0][3][at]), 0.95, "the mallet stays")

    def test_a_pad_plugged_back_in_is_read_again(self):
        _, axis, sprite, places = SIDES[0]
        self.game.send("unplug")
        self.assertTrue(self.game.wait_for("detach"))
        self.game.send("replug", "axis %d %d" % (axis, ZONE_STICK[2]))
        self.assertTrue(self.game.wait_for("attach", 2))
        self.game.settle()
        shot = self.game.shot_until(lambda s: s.sprite_shown(sprite, *places[2]) > 0.95)
        self.assertGreater(shot.sprite_shown(sprite, *places[2]), 0.95)


if __name__ == "__main__":
    unittest.main()
