#!/usr/bin/env python3
"""e2e.py - the real korvane binary under Xvfb: keys from xdotool, screenshots read back."""
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sprites import LEFT_SLOTS, RIGHT_SLOTS, WHITE, read_bmp  # noqa: E402

BINARY = os.environ.get("KORVANE_BINARY", "build/korvane")
RESOURCES = os.environ.get("KORVANE_RESOURCES", os.path.join(os.path.dirname(__file__), "..", "..", "resources"))


SPRITES = {name: read_bmp(os.path.join(RESOURCES, name + ".bmp")) for name in
           ["left_mallet_raised", "left_mallet_striking", "right_mallet_raised", "target_normal"]}


class Shot:
    def __init__(self, display):
        raw = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "rgb:-"],
                             check=True, capture_output=True).stdout
        self.width, self.height = 640, 480
        assert len(raw) == 640 * 480 * 3, len(raw)
        self.raw = raw

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return self.raw[i], self.raw[i + 1], self.raw[i + 2]

    def sprite_shown(self, name, x, y):
        w, h, rows = SPRITES[name]
        drawn = shown = 0
        for r in range(h):
            for c in range(w):
                p = rows[r][c]
                if p == WHITE:
                    continue
                drawn += 1
                shown += self.at(x + c, y + r) == p
        return shown / drawn

    def red_pixels(self):
        return sorted((x, y) for y in range(225, 300) for x in range(0, 640) if self.at(x, y) == (255, 0, 0))

    def ink(self, x0, y0, x1, y1):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if self.at(x, y) != WHITE)


class Game:
    def __init__(self, env=None):
        self.display = ":%d" % (90 + os.getpid() % 100)
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("SDL_VIDEODRIVER", None)
        for _ in range(100):
            if subprocess.run(["xdpyinfo", "-display", self.display], capture_output=True).returncode == 0:
                break
            time.sleep(0.05)
        self.proc = subprocess.Popen([BINARY], env=self.env, stderr=subprocess.PIPE)
        self.window = None
        deadline = time.time() + 10
        while time.time() < deadline and self.window is None:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvane$"], env=self.env,
                                 capture_output=True, text=True).stdout.split()
            if out:
                self.window = out[0]
            else:
                time.sleep(0.05)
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
        self.xvfb.terminate()
        self.xvfb.wait()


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
