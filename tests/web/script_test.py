#!/usr/bin/env python3
"""script_test.py - scripts/web.sh where it cannot fetch what it needs: one line that says what failed, and an error."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def can_cut_the_network():
    return shutil.which("unshare") and subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode == 0


class WebShWithoutTheNetwork(unittest.TestCase):
    @unittest.skipUnless(can_cut_the_network(), "unshare -n (a network namespace) is not allowed here")
    def test_a_fresh_build_without_the_network_fails_in_one_line(self):
        out = tempfile.mkdtemp(prefix="korvane-web-nonet-")
        try:
            run = subprocess.run(["unshare", "-n", os.path.join(ROOT, "scripts", "web.sh"), "--build"],
                                 env=dict(os.environ, KORVANE_WEB_BUILD=out), capture_output=True, text=True,
                                 timeout=600)
            self.assertNotEqual(run.returncode, 0)
            lines = run.stderr.strip().splitlines()
            self.assertEqual(len(lines), 1, run.stderr)
            self.assertRegex(lines[0], r"^web\.sh: cannot (fetch|download) .*source.*network")
            self.assertNotIn("KORVANE_FREETYPE_SOURCE", run.stdout + run.stderr, "CMake never ran")
            self.assertFalse(os.path.exists(os.path.join(out, "CMakeCache.txt")), "CMake never ran")
        finally:
            shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
