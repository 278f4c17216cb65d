#!/usr/bin/env python3
"""command_line_test.py - korvane --version and --help: answered without a display, with exit 0; other arguments ignored.

Usage: command_line_test.py [-v] PROGRAM VERSION   (VERSION: the project's, which the package carries too)
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

VERSION = sys.argv.pop()
PROGRAM = sys.argv.pop()
HERE = os.path.dirname(os.path.abspath(__file__))
# No display of any kind: whatever opens one fails, so an answer shows nothing was opened.
NO_DISPLAY = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}


def Run(*args, stdout=subprocess.PIPE):
    return subprocess.run([PROGRAM, *args], env=NO_DISPLAY, stdout=stdout, stderr=subprocess.PIPE, text=True,
                          timeout=30)


class CommandLine(unittest.TestCase):
    def test_version_is_the_projects_wherever_the_option_stands(self):
        for args in [["--version"], ["--fullscreen", "--version"], ["--version", "--help"]]:
            with self.subTest(args=args):
                done = Run(*args)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "korvane %s\n" % VERSION, ""))

    def test_help_names_the_keys_the_environment_and_the_exit_codes(self):
        for option in ["--help", "-h"]:
            with self.subTest(option=option):
                done = Run(option)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                lines = done.stdout.splitlines()
                self.assertTrue(lines[0].startswith("Usage: korvane"), lines[0])
                for needed in ["Q / A / Z", "W, S or X", "R / F / V", "E, D or C", "F1", "Esc",
                               "KORVANE_RENDERER", "SDL_GAMECONTROLLERCONFIG"]:
                    self.assertIn(needed, done.stdout)
                # The exit codes as rows of their own, the way a script reader looks for them.
                codes = [line.split()[0] for line in lines[lines.index("Exit status:") + 1:] if line.startswith("  ")]
                self.assertEqual(codes[:2], ["0", "1"])

    def test_every_key_of_the_readme_is_in_the_help_and_the_manual_page(self):
        # The README's key table is where a new key is written first; the help and the page follow it.
        with open(os.path.join(HERE, "..", "README.md")) as f:
            readme = f.read()
        rows = [row for row in readme.split("## Keys", 1)[1].split("\n## ", 1)[0].splitlines() if row.startswith("|")]
        cells = [row.split("|")[1].strip() for row in rows[2:]]  # past the header and its rule
        keys = [k for cell in cells for k in re.split(r",\s*|\s+/\s+|\s+or\s+", cell) if " " not in k]
        self.assertIn("F1", keys)
        help_text = Run("--help").stdout
        page = self.rendered_page()
        for key in keys:
            with self.subTest(key=key):
                word = r"(?<![\w+])%s(?![\w+])" % re.escape(key)
                self.assertRegex(help_text, word)
                self.assertRegex(page, word)

    def rendered_page(self):
        """The manual page as man shows it, bold and underline taken out; fails on any warning of man's."""
        with tempfile.TemporaryDirectory() as scratch:
            page = os.path.join(scratch, "korvane.6")
            with open(os.path.join(HERE, "korvane.6.in")) as f, open(page, "w") as out:
                out.write(f.read().replace("@PROJECT_VERSION@", VERSION).replace("@KORVANE_RELEASE_DATE@", "2000-01-01"))
            shown = subprocess.run(["man", "--warnings", "-l", "-Tutf8", page], capture_output=True, text=True,
                                   env=dict(NO_DISPLAY, MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual((shown.returncode, shown.stderr), (0, ""))
        # Bold and underline come as overstrikes ("K\bK"): the letters alone.
        return re.sub(".\b", "", shown.stdout).replace("\u2010", "-").replace("\u2212", "-")

    def test_any_other_argument_is_ignored_and_the_game_starts(self):
        # Without a display the game fails to start as it does without arguments: exit 1, the reason said.
        plain = Run()
        self.assertEqual(plain.returncode, 1)
        self.assertIn("display", plain.stderr)
        for args in [["--versions"], ["help"], ["-v"], ["--", "--version-"]]:
            with self.subTest(args=args):
                done = Run(*args)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (1, "", plain.stderr))

    def test_an_answer_standard_output_cannot_take_fails(self):
        with open("/dev/full", "w") as full:
            done = Run("--version", stdout=full)
        self.assertEqual(done.returncode, 1)
        self.assertIn("cannot write", done.stderr)

    def test_the_manual_page_names_what_the_help_does(self):
        # The installed page is made from the same source.
        text = self.rendered_page()
        for section in ["KEYS", "THE CONTROLLER PAGE", "ENVIRONMENT", "EXIT STATUS"]:
            self.assertIn("\n" + section + "\n", text)
        for needed in ["KORVANE_RENDERER", "SDL_GAMECONTROLLERCONFIG", "--version", "F1", "Korvane " + VERSION]:
            self.assertIn(needed, text)


if __name__ == "__main__":
    unittest.main()
