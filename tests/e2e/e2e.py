#!/usr/bin/env python3
"""e2e.py - the real korvane binary under Xvfb: keys from xdotool, screenshots read back."""
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from shot import Shot  # noqa: E402
from sprites import LEFT_SLOTS, RIGHT_SLOTS, WHITE  # noqa: E402
from xvfb import Xvfb  # noqa: E402

BINARY = os.environ.get("KORVANE_BINARY", "build/korvane")


class Game:
    def __init__(self, env=None):
        self.xvfb = Xvfb()
        self.display = self.xvfb.display
        self.env = self.xvfb.env()
        self.proc = subprocess.Popen([BINARY], env=self.env, stderr=subprocess.PIPE)
        self.window = self.xvfb.wait_for_window(process=self.proc)
        assert self.window, "the game's window never showed"
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, capture_output=True)
        time.sleep(0.3)

    def keys(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "20"] + list(keys), env=self.env, check=True)

    def shot(self):
        return Shot(self.display)

    def wait(self, timeout=5):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.xvfb.close()


class WholeProgram(unittest.TestCase):
    def setUp(self):
        self.game = Game()

    def tearDown(self):
        self.game.close()

    def test_first_frame(self):
        s = self.game.shot()
        for corner in [(0, 0), (639, 0), (0, 479), (639, 479), (600, 400)]:
            self.assertEqual(s.at(*corner), WHITE)
        self.assertGreater(s.sprite_shown("left_mallet_raised", 209 - 50, 70), 0.95)
        self.assertGreater(s.sprite_shown("right_mallet_raised", 370 + 50, 70), 0.95)
        self.assertGreater(s.ink(5, 5, 150, 153), 200, "overlay rows")
        red = s.red_pixels()
        self.assertTrue(red, "the score")
        self.assertGreaterEqual(min(x for x, _ in red), 310)
        self.assertLess(max(x for x, _ in red), 350)  # one digit

    def test_scoring_a_point(self):
        before = self.game.shot().red_pixels()
        for _ in range(10):
            s = self.game.shot()
            shown = [s.sprite_shown("target_normal", x, y) for x, y in LEFT_SLOTS]
            slot = max(range(3), key=lambda i: shown[i])
            if shown[slot] < 0.5:
                time.sleep(0.2)
                continue
            self.game.keys("qaz"[slot], "w")
            after = self.game.shot()
            if after.red_pixels() != before:
                x, y = LEFT_SLOTS[slot]
                self.assertGreater(after.sprite_shown("left_mallet_striking", x - 15, y - 50), 0.5)
                return
            time.sleep(0.3)  # the target jumped in between: try again
        self.fail("no point scored")

    def test_escape_exits_zero(self):
        self.game.keys("Escape")
        self.assertEqual(self.game.wait(), 0)

    def test_alt_f4_exits_zero(self):
        self.game.keys("alt+F4")
        self.assertEqual(self.game.wait(), 0)

    def test_sigterm_exits_zero(self):
        self.game.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.game.wait(), 0)


class NoDisplay(unittest.TestCase):
    def test_exits_one_with_a_message(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("SDL_VIDEODRIVER", None)
        run = subprocess.run([BINARY], env=env, capture_output=True, text=True, timeout=10)
        self.assertEqual(run.returncode, 1)
        self.assertIn("cannot open the display", run.stderr)
        self.assertEqual(len(run.stderr.strip().splitlines()), 1, run.stderr)


if __name__ == "__main__":
    unittest.main()
