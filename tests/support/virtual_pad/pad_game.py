"""pad_game.py - the real game under its own Xvfb with the virtual pad preloaded, for whole-program tests."""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from shot import Shot  # noqa: E402
from xvfb import Xvfb  # noqa: E402,F401  (the tests take it from here)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")
BINARY = os.environ.get("KORVANE_BINARY", os.path.join(ROOT, "build", "korvane"))
PRELOAD = os.environ.get("KORVANE_VIRTUAL_PAD", os.path.join(ROOT, "build", "virtual_pad.so"))
SANITIZED = os.environ.get("KORVANE_SANITIZED", "OFF").upper() in ("ON", "1", "TRUE", "YES")

# SDL game-controller axes and buttons in SDL's own order, which the virtual pad keeps.
AXIS_LEFT_Y, AXIS_RIGHT_Y = 1, 3
BUTTON_SOUTH, BUTTON_EAST = 0, 1
# Stick positions well inside each slot's band of the travel (top, middle, bottom).
ZONE_STICK = [3300, 13100, 22900]

class PadGame:
    """The game with the virtual pad plugged in; commands go through a FIFO, events come back in a log."""

    def __init__(self, xvfb, env=None, kind="gamepad"):
        for path in (BINARY, PRELOAD):
            assert os.path.exists(path), path + " is missing: set KORVANE_BINARY and KORVANE_VIRTUAL_PAD"
        self.xvfb = xvfb
        self.dir = tempfile.mkdtemp(prefix="korvane-pad-")
        self.control = os.path.join(self.dir, "control")
        self.log = os.path.join(self.dir, "log")
        os.mkfifo(self.control, 0o600)
        # Held open both ways: writes never block and the game's end of the FIFO never sees it closed.
        self.fifo = os.open(self.control, os.O_RDWR | os.O_NONBLOCK)
        e = dict(os.environ, DISPLAY=xvfb.display, LD_PRELOAD=PRELOAD, KORVANE_VPAD_CONTROL=self.control,
                 KORVANE_VPAD_LOG=self.log, KORVANE_VPAD_KIND=kind)
        e.pop("SDL_VIDEODRIVER", None)
        if SANITIZED:
            # The preloaded library comes before the sanitizer's runtime in the load order.
            e["ASAN_OPTIONS"] = ":".join(filter(None, [e.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0"]))
        e.update(env or {})
        self.env = e
        self.stderr = open(os.path.join(self.dir, "stderr"), "w+")
        self.proc = subprocess.Popen([BINARY], env=e, stderr=self.stderr)

    def send(self, *commands):
        os.write(self.fifo, "".join(c + "\n" for c in commands).encode())

    def events(self, kind):
        """The stamps (ns) of the logged events of one kind ("read", "cmd", "attach", ...)."""
        try:
            with open(self.log) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        return [int(f[1]) for f in (line.split() for line in lines) if len(f) >= 2 and f[0] == kind]

    def wait_for(self, kind, count=1, timeout=30):
        """True once the log holds count events of the kind."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if len(self.events(kind)) >= count:
                return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.02)
        return False

    def reads_after(self, stamp_ns):
        return sum(1 for t in self.events("read") if t > stamp_ns)

    def settle(self, reads=3, timeout=10):
        """Waits until the game has read the pad a few more times, so the last command took effect."""
        start = time.monotonic_ns()
        deadline = time.time() + timeout
        while self.reads_after(start) < reads and time.time() < deadline and self.proc.poll() is None:
            time.sleep(0.01)
        time.sleep(0.1)  # and the frame that shows it reached the screen

    def window(self, timeout=30):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Korvane$"],
                             env=self.env, capture_output=True, text=True, timeout=timeout).stdout.split()
        return out[0] if out else None

    def key(self, name):
        w = self.window()
        if w:
            subprocess.run(["xdotool", "windowfocus", "--sync", w], env=self.env, capture_output=True)
        subprocess.run(["xdotool", "key", name], env=self.env, check=True)

    def shot(self):
        return Shot(self.xvfb.display)

    def shot_until(self, shows, timeout=5):
        """Screenshots until one shows what the predicate looks for (a slow machine draws late); the last one."""
        deadline = time.time() + timeout
        while True:
            shot = self.shot()
            if shows(shot) or time.time() > deadline:
                return shot
            time.sleep(0.05)

    def wait(self, timeout=30):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def terminate(self):
        self.proc.send_signal(signal.SIGTERM)

    def error_output(self):
        self.stderr.flush()
        self.stderr.seek(0)
        return self.stderr.read()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.fifo)
        self.stderr.close()
        for name in ("control", "log", "stderr"):
            try:
                os.unlink(os.path.join(self.dir, name))
            except FileNotFoundError:
                pass
        os.rmdir(self.dir)
