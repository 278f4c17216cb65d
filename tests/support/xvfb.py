"""xvfb.py - the one way tests and scripts start an X server: Xvfb on a display it picks itself (-displayfd).

    with Xvfb() as x:                      # 640x480x24 unless told otherwise
        subprocess.run(["xdpyinfo"], env=x.env())

Parallel runs never collide, as the server takes the first free display
number and writes it to a pipe only once it accepts connections. It never
resets: left to itself Xvfb resets whenever its last client goes, and a
game connecting during that reset (while a test polls with xdotool) is hung
up on. The shell counterpart is scripts/with_xvfb.sh.
"""
import os
import select
import subprocess
import time


class Xvfb:
    def __init__(self, screen="640x480x24", timeout=20):
        self.screen = screen
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                                      "-nolisten", "tcp", "-noreset"], pass_fds=[write_end],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + timeout
        try:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([read_end], [], [], 0.5)
                if ready:
                    chunk = os.read(read_end, 16)
                    if not chunk:
                        break
                    number += chunk
        finally:
            os.close(read_end)
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start (screen %s)" % screen)
        self.display = ":" + number.decode().strip()

    def env(self, base=None):
        """The environment for a program on this server: DISPLAY set, SDL's video driver left to find X."""
        env = dict(os.environ if base is None else base, DISPLAY=self.display)
        env.pop("SDL_VIDEODRIVER", None)
        return env

    def wait_for_window(self, name="^Korvane$", process=None, timeout=10):
        """The id of the first visible window whose title matches name, or None when none shows within
        timeout seconds or process (a Popen) has ended before."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and (process is None or process.poll() is None):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env(),
                                   capture_output=True, text=True).stdout.split()
            if found:
                return found[0]
            time.sleep(0.05)
        return None

    def screenshot(self):
        """The whole screen as (width, height, bytes): 8-bit r, g, b per pixel, top row first."""
        width, height = (int(v) for v in self.screen.split("x")[:2])
        raw = subprocess.run(["import", "-display", self.display, "-window", "root", "-depth", "8", "rgb:-"],
                             check=True, capture_output=True).stdout
        assert len(raw) == width * height * 3, (len(raw), self.screen)
        return width, height, raw

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
