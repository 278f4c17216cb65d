#!/usr/bin/env python3
"""pad_exit.py - the real binary with a pad plugged in ends cleanly, run after run, on each way of presenting."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "virtual_pad"))
from pad_game import PadGame, Xvfb  # noqa: E402

RUNS = 20


def Summary(errors):
    """A sanitizer's verdict and the first frames of its report, or the end of the output."""
    lines = errors.splitlines()
    for i, line in enumerate(lines):
        if "ERROR:" in line and "Sanitizer" in line:
            return "\n".join(lines[i:i + 12] + [l for l in lines if l.startswith("SUMMARY:")])
    return "\n".join(lines[-12:])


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
        unread = False
        for renderer in ["surface", "software"]:
            for run in range(RUNS):
                if unread:
                    return  # the rest would only wait as long again
                with self.subTest(renderer=renderer, run=run):
                    game = PadGame(self.xvfb, env={"KORVANE_RENDERER": renderer})
                    try:
                        if not game.wait_for("read", 3):
                            unread = True
                            code = game.proc.poll()
                            self.fail("the game never read the pad (%s):\n" % (
                                "still running" if code is None else "exit code %d" % code) + game.error_output())
                        # Half the runs quit with Esc, half are asked to close by the system.
                        if run % 2:
                            game.key("Escape")
                        else:
                            game.terminate()
                        code = game.wait(timeout=15)
                        errors = game.error_output()
                        self.assertEqual(code, 0, Summary(errors))
                        self.assertNotIn("Sanitizer", errors, Summary(errors))
                    finally:
                        game.close()


if __name__ == "__main__":
    unittest.main()
