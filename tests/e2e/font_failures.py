#!/usr/bin/env python3
"""font_failures.py - the real korvane binary under Xvfb with no usable font: one line on standard error, and the overlay drawn in the face the game carries.

The score and the last key's code on the screen are read back against what
overlay_text (the same layer, the same font environment) draws for each value.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sprites import LAYOUT  # noqa: E402
from xvfb import Xvfb  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
from play import Shot, read_overlay_text  # noqa: E402

BINARY = os.environ.get("KORVANE_BINARY", "build/korvane")
OVERLAY_TEXT = os.environ.get("KORVANE_OVERLAY_TEXT", "build/tests/conformance/overlay_text")
CONFIG = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
%s</fontconfig>
"""
NO_FONT = ('korvane: no usable font for "%s" at height %d: fontconfig matched nothing; '
           'drawing with the DejaVu Sans built into the game' % (LAYOUT["OVERLAY_FACE"], LAYOUT["OVERLAY_TEXT_HEIGHT"]))


def screenshot(env):
    raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=env, check=True,
                         capture_output=True).stdout
    assert len(raw) == 640 * 480 * 3, len(raw)
    return raw


class NoUsableFont(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="korvane-fonts-")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def config(self, font_dir=None):
        """A fontconfig configuration whose only font folder is font_dir (none if None), and a fresh cache."""
        body = ""
        if font_dir:
            body = "<dir>%s</dir>\n<cachedir>%s</cachedir>\n" % (font_dir, os.path.join(self.scratch, "cache"))
        path = os.path.join(self.scratch, "fonts.conf")
        with open(path, "w") as f:
            f.write(CONFIG % body)
        return {"FONTCONFIG_FILE": path, "XDG_CACHE_HOME": os.path.join(self.scratch, "xdg")}

    def play(self, fonts):
        """Starts the game with the font environment, checks it draws and keeps running, ends it with Esc."""
        with Xvfb() as x:
            env = x.env()
            for name in ("FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"):
                env.pop(name, None)
            env.update(fonts)
            err_path = os.path.join(self.scratch, "stderr")
            with open(err_path, "w") as err:
                game = subprocess.Popen([BINARY], env=env, stderr=err)
            try:
                window = None
                deadline = time.monotonic() + 10
                while window is None and time.monotonic() < deadline and game.poll() is None:
                    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvane$"], env=env,
                                           capture_output=True, text=True).stdout.split()
                    window = found[0] if found else time.sleep(0.05)
                if window is None:
                    with open(err_path) as f:
                        self.fail("the game's window never showed (exit %s): %s" % (game.poll(), f.read()))
                subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True)
                time.sleep(0.5)
                self.assertIsNone(game.poll(), "the game ended by itself")
                raw = screenshot(env)
                white = bytes((255, 255, 255))
                self.assertEqual(raw[:3], white, "the frame's background")
                # The texts of each value as this layer draws them in the same font environment.
                texts_path = os.path.join(self.scratch, "overlay.txt")
                with open(texts_path, "w") as out:
                    subprocess.run([OVERLAY_TEXT], env=dict(env, SDL_VIDEODRIVER="dummy"), stdout=out,
                                   stderr=subprocess.DEVNULL, check=True)
                texts = read_overlay_text(texts_path)
                shot = Shot(env["DISPLAY"])
                self.assertEqual(shot.number("score", texts), 0, "the score reads 0")
                self.assertEqual(shot.number("key", texts), 0, "the last key reads 0")
                # A key shows in the overlay as its code.
                subprocess.run(["xdotool", "key", "b"], env=env, check=True)
                deadline = time.monotonic() + 5
                while Shot(env["DISPLAY"]).number("key", texts) != ord("B") and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertEqual(Shot(env["DISPLAY"]).number("key", texts), ord("B"), "the last key reads 66")
                subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
                self.assertEqual(game.wait(timeout=5), 0)
            finally:
                if game.poll() is None:
                    game.kill()
                    game.wait()
        with open(err_path) as f:
            return f.read()

    def test_no_font_folder(self):
        err = self.play(self.config())
        self.assertEqual(err.splitlines(), [NO_FONT])

    def test_only_a_broken_font_file(self):
        fonts = os.path.join(self.scratch, "fonts")
        os.mkdir(fonts)
        with open(os.path.join(fonts, "Broken.ttf"), "wb") as f:
            f.write(b"this is not a font. " * 200)
        err = self.play(self.config(fonts))
        self.assertEqual(err.splitlines(), [NO_FONT])


if __name__ == "__main__":
    unittest.main()
