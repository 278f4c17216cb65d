#!/usr/bin/env python3
"""wayland.py - the real binary in a Wayland-only session (WAYLAND_DISPLAY set, no DISPLAY), under weston.

On weston's headless back-end, which offers no seat, the game says so in one
line and exits 1 (SDL 2's Wayland start-up would crash there). On weston's
X11 back-end, which offers a seat with the X server's keyboard, the game
plays: its frame fills weston's output (kiosk shell), the score and the last
key's code are read back against overlay_text, and Esc ends it with exit 0.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb import Xvfb  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
from play import Shot, read_overlay_text  # noqa: E402

BINARY = os.environ.get("KORVANE_BINARY", "build/korvane")
OVERLAY_TEXT = os.environ.get("KORVANE_OVERLAY_TEXT", "build/tests/conformance/overlay_text")
SOCKET = "korvane-test"


class Weston:
    """weston with the given back-end on a runtime folder of its own; env() is a Wayland-only session on it."""

    def __init__(self, backend, x_display=None):
        if not shutil.which("weston"):
            raise RuntimeError("weston is not installed (scripts/deps.sh installs it)")
        self.runtime = tempfile.mkdtemp(prefix="korvane-wayland-")
        os.chmod(self.runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        env.pop("WAYLAND_DISPLAY", None)
        if x_display:
            env["DISPLAY"] = x_display
        self.proc = subprocess.Popen(["weston", "--backend=%s-backend.so" % backend, "--shell=kiosk-shell.so",
                                      "--socket=" + SOCKET, "--idle-time=0", "--width=640", "--height=480"],
                                     env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not os.path.exists(os.path.join(self.runtime, SOCKET)):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("weston (%s) did not start" % backend)
            time.sleep(0.05)

    def env(self):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=SOCKET)
        for name in ("DISPLAY", "SDL_VIDEODRIVER", "KORVANE_RENDERER"):
            env.pop(name, None)
        return env

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class WaylandSession(unittest.TestCase):
    def test_a_compositor_without_a_seat_gives_one_line_and_exit_1(self):
        with Weston("headless") as w:
            run = subprocess.run([BINARY], env=w.env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 text=True, timeout=30)
        lines = run.stderr.strip().splitlines()
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(len(lines), 1, run.stderr)
        for word in ("cannot open the display", "WAYLAND_DISPLAY=" + SOCKET, "no seat"):
            self.assertIn(word, lines[0])

    def test_plays_on_a_compositor_with_a_seat(self):
        with Xvfb() as x, Weston("x11", x.display) as w:
            xenv = x.env()
            texts_path = os.path.join(w.runtime, "overlay.txt")
            with open(texts_path, "w") as out:
                subprocess.run([OVERLAY_TEXT], env=dict(xenv, SDL_VIDEODRIVER="dummy"), stdout=out,
                               stderr=subprocess.DEVNULL, check=True)
            texts = read_overlay_text(texts_path)
            game = subprocess.Popen([BINARY], env=w.env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    text=True)
            try:
                def shown(kind, value, timeout=10):
                    deadline = time.monotonic() + timeout
                    while time.monotonic() < deadline and game.poll() is None:
                        if Shot(x.display).number(kind, texts) == value:
                            return True
                        time.sleep(0.05)
                    return False

                self.assertTrue(shown("score", 0), "the game's frame never showed on weston's output")
                self.assertTrue(shown("key", 0))
                # Keys reach weston's window, which covers the X server's screen (the
                # keyboard follows the pointer there), and weston hands them to the game.
                subprocess.run(["xdotool", "key", "b"], env=xenv, check=True)
                self.assertTrue(shown("key", ord("B")), "the last key's code after B")
                subprocess.run(["xdotool", "key", "Escape"], env=xenv, check=True)
                self.assertEqual(game.wait(timeout=20), 0)
                self.assertEqual(game.stderr.read(), "")
            finally:
                if game.poll() is None:
                    game.kill()
                game.wait()


if __name__ == "__main__":
    unittest.main()
