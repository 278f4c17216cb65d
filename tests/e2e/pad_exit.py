#!/usr/bin/env python3
"""pad_exit.py - the real binary with a pad plugged in ends cleanly, run after run, on each way of presenting."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "virtual_pad"))
from pad_game import PadGame, Xvfb  # noqa: E402

RUNS = 20


class PadExit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.close()

    def test_exits_zero_every_time(self):
        # The pad is open and polled when the game ends: the device, its poll
        # timer and the layer's tables are all torn down at exit.
        for renderer in ["surface", "software"]:
            for run in range(RUNS):
                with self.subTest(renderer=renderer, run=run):
                    game = PadGame(self.xvfb, env={"KORVANE_RENDERER": renderer})
                    try:
                        self.assertTrue(game.wait_for("read", 3), "the game never read the pad:\n" +
                                        game.error_output())
                        # Half the runs quit with Esc, half are asked to close by the system.
                        if run % 2:
                            game.key("Escape")
                        else:
                            game.terminate()
                        code = game.wait(timeout=15)
                        self.assertEqual(code, 0, game.error_output()[-3000:])
                        self.assertNotIn("Sanitizer", game.error_output())
                    finally:
                        game.close()


if __name__ == "__main__":
    unittest.main()
