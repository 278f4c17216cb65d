#!/usr/bin/env python3
"""setup_failures.py - the real binary in set-ups it cannot fully honour: one line on standard error, and either play or exit 1.

Each row of SETUPS names an X screen (or none), the environment, the exit code
and the words the one line must hold. A row that expects the game to run
sends Esc once its window shows and expects exit code 0. Add a row for a new
kind of set-up; `prepare` may build what the row needs in a scratch folder.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb import Xvfb  # noqa: E402

BINARY = os.environ.get("KORVANE_BINARY", "build/korvane")


def free_display():
    """A display number no X server listens on."""
    for n in range(199, 400):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise RuntimeError("no free display number")


def long_display(length):
    """A DISPLAY value of length characters naming a display nobody listens on."""
    name = free_display() + "."
    return name + "0" * (length - len(name))


def mapping_fifo(scratch, env):
    """A FIFO nobody writes to as the controller mapping file: opening it to read would wait for ever."""
    path = os.path.join(scratch, "mappings.fifo")
    os.mkfifo(path)
    env["SDL_GAMECONTROLLERCONFIG_FILE"] = path


def mapping_directory(scratch, env):
    env["SDL_GAMECONTROLLERCONFIG_FILE"] = scratch


SETUPS = [
    # name, X screen or None, extra environment, expected exit code, words of the one line
    dict(name="8-bit screen", screen="640x480x8", env={}, code=1,
         words=["cannot open the display", "8-bit"]),
    dict(name="30-bit screen", screen="640x480x30", env={}, code=0,
         words=["30-bit", "renderer"]),
    dict(name="unknown renderer", screen="640x480x24", env={"KORVANE_RENDERER": "nonsense"}, code=0,
         words=["KORVANE_RENDERER=nonsense", "CPU"]),
    dict(name="no X server", screen=None, env={"DISPLAY": free_display}, code=1,
         words=["cannot open the display", "DISPLAY=:"]),
    # A free display's screen 0 written with 2 KB of zeros: ":000..." would be
    # display 0, where another test's X server may be listening.
    dict(name="a 2 KB DISPLAY", screen=None, env={"DISPLAY": lambda: long_display(2048)}, code=1,
         words=["cannot open the display", "(2048 characters)", "cannot be reached"]),
    dict(name="a FIFO as the mapping file", screen="640x480x24", env={}, prepare=mapping_fifo, code=0,
         words=["SDL_GAMECONTROLLERCONFIG_FILE=", "is a FIFO", "going on without it"]),
    dict(name="a directory as the mapping file", screen="640x480x24", env={}, prepare=mapping_directory, code=0,
         words=["SDL_GAMECONTROLLERCONFIG_FILE=", "is a directory", "going on without it"]),
]


def window_shown(env, proc, timeout=15):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and proc.poll() is None:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvane$"], env=env,
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.05)
    return None


def run_game(env, plays, timeout=30):
    """Runs the binary; for a game expected to play, Esc once its window shows. Gives (code, stderr)."""
    proc = subprocess.Popen([BINARY], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        if plays and window_shown(env, proc):
            time.sleep(0.3)  # let it draw a few frames first
            subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
        _, err = proc.communicate(timeout=timeout)
        return proc.returncode, err
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()


class SetupFailures(unittest.TestCase):
    def test_each_setup_says_one_line(self):
        for setup in SETUPS:
            with self.subTest(setup["name"]):
                env = dict(os.environ)
                env.pop("SDL_VIDEODRIVER", None)
                env.pop("WAYLAND_DISPLAY", None)
                env.pop("KORVANE_RENDERER", None)
                env.pop("SDL_GAMECONTROLLERCONFIG_FILE", None)
                with tempfile.TemporaryDirectory() as scratch:
                    if "prepare" in setup:
                        setup["prepare"](scratch, env)
                    for key, value in setup["env"].items():
                        env[key] = value() if callable(value) else value
                    if setup["screen"]:
                        with Xvfb(setup["screen"]) as x:
                            env["DISPLAY"] = x.display
                            code, err = run_game(env, plays=setup["code"] == 0)
                    else:
                        code, err = run_game(env, plays=False)
                lines = err.strip().splitlines()
                self.assertEqual(code, setup["code"], err)
                self.assertEqual(len(lines), 1, err)
                for word in setup["words"]:
                    self.assertIn(word, lines[0])


def full_pipe():
    """A pipe filled to its last byte, whose reader nobody reads: (read end, write end)."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    for size in (65536, 4096, 1):
        try:
            while os.write(write_end, b"x" * size):
                pass
        except BlockingIOError:
            pass
    os.set_blocking(write_end, True)
    return read_end, write_end


# name, extra environment: each makes the game write a warning and play on.
def no_fonts(scratch, env):
    """A fontconfig configuration without a single font folder: the game says so and draws in its own face."""
    path = os.path.join(scratch, "fonts.conf")
    with open(path, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                '<fontconfig>\n</fontconfig>\n')
    env.update(FONTCONFIG_FILE=path, XDG_CACHE_HOME=os.path.join(scratch, "xdg"))


# name, X screen, extra environment, prepare: each makes the game write a warning and play on.
WARNINGS = [
    dict(name="unknown renderer", screen="640x480x24", env={"KORVANE_RENDERER": "nonsense"}),
    dict(name="fontconfig without its configuration", screen="640x480x24",
         env={"FONTCONFIG_FILE": "/nonexistent/fonts.conf"}),
    dict(name="no usable font", screen="640x480x24", env={}, prepare=no_fonts),
    dict(name="30-bit screen", screen="640x480x30", env={}),
]


class FullStderr(unittest.TestCase):
    """Standard error a full pipe nobody reads: each warning is dropped, the window shows and Esc ends the game."""

    def test_each_warning_with_nobody_reading(self):
        for row in WARNINGS:
            with self.subTest(row["name"]), Xvfb(row["screen"]) as x, tempfile.TemporaryDirectory() as scratch:
                env = x.env()
                env.pop("KORVANE_RENDERER", None)
                env.update(row["env"])
                if "prepare" in row:
                    row["prepare"](scratch, env)
                read_end, write_end = full_pipe()
                try:
                    proc = subprocess.Popen([BINARY], env=env, stdout=subprocess.DEVNULL, stderr=write_end)
                    os.close(write_end)
                    write_end = None
                    try:
                        self.assertIsNotNone(window_shown(env, proc), "the game's window never showed")
                        time.sleep(0.3)  # a few frames, each with text to draw
                        subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
                        # Generous: this catches a game that never ends, not a slow one.
                        self.assertEqual(proc.wait(timeout=20), 0)
                    finally:
                        if proc.poll() is None:
                            proc.kill()
                            proc.wait()
                finally:
                    os.close(read_end)
                    if write_end is not None:
                        os.close(write_end)


class StuckDisplay(unittest.TestCase):
    """SIGTERM while the X server does not answer (stopped): the game still ends, with exit code 0."""

    def test_sigterm_ends_the_game_while_the_server_is_stopped(self):
        with Xvfb() as x:
            env = x.env()
            proc = subprocess.Popen([BINARY], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            try:
                self.assertIsNotNone(window_shown(env, proc), "the game's window never showed")
                time.sleep(0.3)
                x.proc.send_signal(signal.SIGSTOP)
                try:
                    time.sleep(0.2)  # the game is now stuck on its next present
                    proc.send_signal(signal.SIGTERM)
                    # Generous: this catches a game that never ends, not a slow one.
                    code = proc.wait(timeout=20)
                finally:
                    x.proc.send_signal(signal.SIGCONT)
                self.assertEqual(code, 0)
            finally:
                if proc.poll() is None:
                    proc.kill()
                proc.communicate()


if __name__ == "__main__":
    unittest.main()
