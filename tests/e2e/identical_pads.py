#!/usr/bin/env python3
"""identical_pads.py - the real binary with three virtual pads of one name: unplugging the game's hands it nobody else's."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "virtual_pad"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pad_game import AXIS_LEFT_Y, AXIS_RIGHT_Y, BUTTON_EAST, BUTTON_SOUTH, ZONE_STICK, PadGame, Xvfb  # noqa: E402
from sprites import LAYOUT, LEFT_SLOTS, RIGHT_SLOTS  # noqa: E402

DX = LAYOUT["MALLET_RAISED_DX"]
LEFT_RAISED = [(x - DX, y) for x, y in LEFT_SLOTS]
RIGHT_RAISED = [(x + DX, y) for x, y in RIGHT_SLOTS]
# The two strike buttons' rows, left of where a mallet is drawn.
LEFT_BUTTON_ROW = (5, LAYOUT["ROW_LEFT_BUTTON_Y"], 150, LAYOUT["ROW_LEFT_BUTTON_Y"] + LAYOUT["OVERLAY_ROW_STEP"])
RIGHT_BUTTON_ROW = (5, LAYOUT["ROW_RIGHT_BUTTON_Y"], 150, LAYOUT["ROW_RIGHT_BUTTON_Y"] + LAYOUT["OVERLAY_ROW_STEP"])


class IdenticalPads(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb()
        # Pad 0 is plugged in first, so it is the one the game opens.
        self.game = PadGame(self.xvfb, env={"KORVANE_VPAD_COUNT": "3"})
        self.assertTrue(self.game.wait_for("attach", 3), "three pads:\n" + self.game.error_output())
        self.assertTrue(self.game.wait_for("read", 3), "the game never read a pad:\n" + self.game.error_output())

    def tearDown(self):
        self.game.close()
        self.xvfb.close()

    def shows(self, shot, left_slot, right_slot):
        return (shot.sprite_shown("left_mallet_raised", *LEFT_RAISED[left_slot]) > 0.95 and
                shot.sprite_shown("right_mallet_raised", *RIGHT_RAISED[right_slot]) > 0.95)

    def test_unplugging_the_games_pad_never_hands_it_another_players(self):
        # The game's pad: left stick in the middle, right at the top, buttons up.
        self.game.send("pad 0 axis %d %d" % (AXIS_LEFT_Y, ZONE_STICK[1]), "pad 0 axis %d %d" % (AXIS_RIGHT_Y, ZONE_STICK[0]))
        # The other two held as another player holds them: sticks down, both strike buttons down.
        for k in (1, 2):
            self.game.send("pad %d axis %d %d" % (k, AXIS_LEFT_Y, ZONE_STICK[2]),
                           "pad %d axis %d %d" % (k, AXIS_RIGHT_Y, ZONE_STICK[2]),
                           "pad %d button %d 1" % (k, BUTTON_SOUTH), "pad %d button %d 1" % (k, BUTTON_EAST))
        self.game.settle()
        before = self.game.shot_until(lambda s: self.shows(s, 1, 0))
        self.assertTrue(self.shows(before, 1, 0), "the game follows its own pad")
        released = {row: before.area(*row) for row in (LEFT_BUTTON_ROW, RIGHT_BUTTON_ROW)}
        score = before.red_pixels()

        self.game.send("pad 0 unplug")
        self.assertTrue(self.game.wait_for("detach"))
        # Twenty screens while the game goes on polling for its pad (each
        # poll asks SDL to update the pads): nothing of the held pads shows
        # at any of them.
        updates = len(self.game.events("update"))
        for n in range(20):
            time.sleep(0.05)
            shot = self.game.shot()
            self.assertTrue(self.shows(shot, 1, 0), "screen %d: a held pad moved a mallet" % n)
            for row, text in released.items():
                self.assertTrue(shot.area(*row) == text, "screen %d: a held pad's button shows at y=%d" % (n, row[1]))
            self.assertEqual(shot.red_pixels(), score, "the score stays")
        self.assertGreater(len(self.game.events("update")), updates + 50, "the game went on polling meanwhile")

        # Plugged back in, the game's pad plays again; the held ones still do not.
        self.game.send("pad 0 replug", "pad 0 axis %d %d" % (AXIS_LEFT_Y, ZONE_STICK[2]))
        self.assertTrue(self.game.wait_for("attach", 4))
        self.game.settle()
        back = self.game.shot_until(lambda s: self.shows(s, 2, 0))
        self.assertTrue(self.shows(back, 2, 0), "the game's own pad moves its mallet again")
        self.assertTrue(back.area(*RIGHT_BUTTON_ROW) == released[RIGHT_BUTTON_ROW], "the right button row reads No")
        self.game.send("pad 0 button %d 1" % BUTTON_SOUTH)
        pressed = self.game.shot_until(lambda s: s.area(*LEFT_BUTTON_ROW) != released[LEFT_BUTTON_ROW])
        self.assertTrue(pressed.area(*LEFT_BUTTON_ROW) != released[LEFT_BUTTON_ROW], "its button reads Yes")
        self.game.key("Escape")
        self.assertEqual(self.game.wait(), 0, self.game.error_output())


if __name__ == "__main__":
    unittest.main()
