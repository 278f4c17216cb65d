#!/usr/bin/env python3
"""early_signals.py - SIGTERM, SIGINT and SIGHUP from the game's first moments: a close request, exit code 0 every time.

Before the program's own code runs, the dynamic loader maps SDL and the
fifty libraries it needs (about 5 ms); nothing of the program can catch a
signal then. The rows start their clock when the process shows the three
handlers installed (SigCgt in /proc/PID/status), which main() does before
anything else.
"""
import os
import random
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb import Xvfb  # noqa: E402

BINARY = os.environ.get("KORVANE_BINARY", "build/korvane")
SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]
TRIES = 50


def caught(pid):
    """The set of signals the process has handlers for, or None once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    mask = int(line.split()[1], 16)
                    return {s for s in SIGNALS if mask & (1 << (s - 1))}
    except (FileNotFoundError, ProcessLookupError):
        return None
    return set()


def wait_for_handlers(proc, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = caught(proc.pid)
        if found is None or found == set(SIGNALS):
            return found is not None
    return False


def start(env):
    return subprocess.Popen([BINARY], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def finish(proc):
    """The exit code; a game still running after a generous while is killed and reported as None."""
    try:
        return proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


class EarlySignals(unittest.TestCase):
    def test_each_signal_at_random_moments_of_the_first_50_ms(self):
        with Xvfb() as x:
            env = x.env()
            for sig in SIGNALS:
                with self.subTest(signal.Signals(sig).name):
                    codes = []
                    for _ in range(TRIES):
                        proc = start(env)
                        self.assertTrue(wait_for_handlers(proc), "the handlers never showed")
                        time.sleep(random.uniform(0, 0.05))
                        proc.send_signal(sig)
                        codes.append(finish(proc))
                    self.assertEqual(codes, [0] * TRIES)

    def test_each_signal_while_the_display_never_answers(self):
        """The X server is stopped from the start: the game hangs in its display's start-up, where only
        handlers installed before it can turn the signal into exit code 0."""
        for sig in SIGNALS:
            with self.subTest(signal.Signals(sig).name), Xvfb() as x:
                x.proc.send_signal(signal.SIGSTOP)
                try:
                    proc = start(x.env())
                    self.assertTrue(wait_for_handlers(proc), "the handlers never showed")
                    time.sleep(0.2)  # well inside the display's start-up, which cannot finish
                    proc.send_signal(sig)
                    code = finish(proc)
                finally:
                    x.proc.send_signal(signal.SIGCONT)
                self.assertEqual(code, 0)


if __name__ == "__main__":
    unittest.main()
