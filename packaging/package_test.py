#!/usr/bin/env python3
"""package_test.py - the .deb that cpack makes: its fields and files, lintian, installed into a scratch root, started under Xvfb.

Usage: package_test.py [-v] BUILD_DIR   (a built tree; the last argument)
"""
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
from sprites import LEFT_SLOTS, ROOT, WHITE, read_bmp  # noqa: E402
from xvfb import Xvfb  # noqa: E402

APP_ID = "org.korvane.Korvane"
ICON_RED = (228, 38, 27)  # the burst's red in resources/art/make_icon.py
BUILD = os.path.abspath(sys.argv.pop() if len(sys.argv) > 1 and not sys.argv[-1].startswith("-")
                        else os.path.join(ROOT, "build"))
# The project's version, as the build configured it.
PROJECT_VERSION = re.search(r"^CMAKE_PROJECT_VERSION:[A-Z]+=(.+)$", open(os.path.join(BUILD, "CMakeCache.txt")).read(),
                            re.M).group(1)


def read_png(path):
    """An 8-bit RGBA PNG whose rows are unfiltered, as icon_png writes them, as rows of (r, g, b, a)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0], kind
        chunks[kind] = chunks.get(kind, b"") + body
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert (depth, colour) == (8, 6), (depth, colour)
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = 1 + 4 * width
    assert len(raw) == stride * height and all(raw[y * stride] == 0 for y in range(height))
    return [[tuple(raw[y * stride + 1 + 4 * x:y * stride + 5 + 4 * x]) for x in range(width)] for y in range(height)]


def run(*command, **kw):
    done = subprocess.run(list(command), capture_output=True, text=True, **kw)
    assert done.returncode == 0, "%s: exit %d\n%s%s" % (" ".join(command), done.returncode, done.stdout, done.stderr)
    return done.stdout


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="korvane-package.")
        run("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.work)
        debs = [f for f in os.listdir(cls.work) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.work, debs[0])
        # A scratch root with an empty package database, so dpkg installs as it
        # would on a machine, scripts and all; the libraries come from the host.
        cls.root = os.path.join(cls.work, "root")
        for d in ["var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"]:
            os.makedirs(os.path.join(cls.root, d))
        open(os.path.join(cls.root, "var/lib/dpkg/status"), "w").close()
        run("dpkg", "--root=" + cls.root, "--log=/dev/null", "--force-depends", "--force-not-root",
            "--force-script-chrootless", "-i", cls.deb)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_fields_name_the_package_its_section_and_what_it_needs(self):
        fields = {k: run("dpkg-deb", "-f", self.deb, k).strip()
                  for k in ["Package", "Section", "Depends", "Recommends", "Version", "Description"]}
        self.assertEqual(fields["Package"], "korvane")
        self.assertEqual(fields["Section"], "games")
        self.assertEqual(fields["Version"], PROJECT_VERSION)
        self.assertIn("live test of a game controller", fields["Description"])
        # The libraries the program links, and nothing else.
        needed = {"libc6", "libgcc-s1", "libstdc++6", "libsdl2-2.0-0", "libfreetype6", "libfontconfig1"}
        # A build that found wayland-client links it, to look for a seat before SDL's Wayland start-up.
        linked = subprocess.run(["objdump", "-p", os.path.join(BUILD, "korvane")], capture_output=True,
                                text=True, check=True).stdout
        if re.search(r"NEEDED\s+libwayland-client\.so", linked):
            needed.add("libwayland-client0")
        named = {re.match(r"[^ (]+", d.strip()).group(0) for d in fields["Depends"].split(",")}
        self.assertEqual(named, needed)
        # The face drawn is built in too, so the installed one is only recommended.
        self.assertEqual(fields["Recommends"], "fonts-dejavu-core")
        status = run("dpkg-query", "--admindir=" + self.path("var/lib/dpkg"), "-W", "-f=${Status}", "korvane")
        self.assertEqual(status, "install ok installed")

    def test_lintian_finds_no_error_nor_warning(self):
        # Informational tags stay (docs/packaging.md says why); errors and warnings fail.
        done = subprocess.run(["lintian", "--fail-on", "error,warning", self.deb], capture_output=True, text=True)
        tags = [line for line in done.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual((done.returncode, tags), (0, []), done.stdout + done.stderr)

    def test_installed_program_gives_the_package_version_without_a_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        for option, expected in [("--version", "korvane %s\n" % PROJECT_VERSION), ("--help", None)]:
            with self.subTest(option=option):
                done = subprocess.run([self.path("usr/games/korvane"), option], env=env, capture_output=True,
                                      text=True, timeout=30)
                self.assertEqual(done.returncode, 0, done.stderr)
                if expected:
                    self.assertEqual(done.stdout, expected)
                else:
                    self.assertIn("KORVANE_RENDERER", done.stdout)

    def test_the_manual_page_changelog_and_metainfo_carry_the_version(self):
        with gzip.open(self.path("usr/share/man/man6/korvane.6.gz"), "rt") as f:
            page = f.read()
        self.assertRegex(page, r'(?m)^\.TH KORVANE 6 "[0-9-]+" "Korvane %s"' % re.escape(PROJECT_VERSION))
        with gzip.open(self.path("usr/share/doc/korvane/changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith("korvane (%s) " % PROJECT_VERSION))
        metainfo = open(self.path("usr/share/metainfo/%s.metainfo.xml" % APP_ID)).read()
        self.assertRegex(metainfo, r'<release version="%s" date="[0-9]{4}-[0-9]{2}-[0-9]{2}"/>' % re.escape(PROJECT_VERSION))

    def test_installs_the_program_its_desktop_entry_icons_and_metainfo(self):
        binary = self.path("usr/games/korvane")
        self.assertFalse(os.path.exists(self.path("usr/bin")), "Debian's games live in /usr/games")
        self.assertTrue(os.access(binary, os.X_OK), binary)
        desktop = self.path("usr/share/applications/%s.desktop" % APP_ID)
        entry = dict(line.split("=", 1) for line in open(desktop).read().splitlines() if "=" in line)
        self.assertEqual(entry["Exec"], "korvane")
        self.assertEqual(entry["Icon"], APP_ID)
        for size in (16, 32, 48):
            with self.subTest(size=size):
                pixels = read_png(self.path("usr/share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID)))
                self.assertEqual((len(pixels[0]), len(pixels)), (size, size))
                # The icon's mask leaves the corners clear; its red burst is drawn opaque.
                self.assertEqual(pixels[0][0][3], 0)
                self.assertIn(ICON_RED + (255,), [p for row in pixels for p in row])
        metainfo = self.path("usr/share/metainfo/%s.metainfo.xml" % APP_ID)
        self.assertIn("<launchable type=\"desktop-id\">%s.desktop</launchable>" % APP_ID, open(metainfo).read())
        # The validators are test tools (scripts/deps.sh --test); run them where they are.
        if shutil.which("desktop-file-validate"):
            run("desktop-file-validate", desktop)
        if shutil.which("appstreamcli"):
            run("appstreamcli", "validate", "--no-net", metainfo)

    def test_the_installed_program_shows_a_frame_and_exits_0_on_escape(self):
        with Xvfb() as x:
            env = x.env()
            game = subprocess.Popen([self.path("usr/games/korvane")], env=env, stderr=subprocess.PIPE)
            try:
                window = x.wait_for_window(process=game)
                self.assertIsNotNone(window, "no window; exit %s" % game.poll())
                # The left mallet stands raised beside the top slot from the first frame on,
                # drawn from the bitmaps the packaged program carries.
                width, height, rows = read_bmp(os.path.join(ROOT, "resources", "left_mallet_raised.bmp"))
                drawn = [(c, r) for r in range(height) for c in range(width) if rows[r][c] != WHITE]
                x0, y0 = LEFT_SLOTS[0][0] - 50, LEFT_SLOTS[0][1]
                shown = 0.0
                deadline = time.monotonic() + 5
                while shown < 0.95 and time.monotonic() < deadline:
                    w, _, raw = x.screenshot()
                    at = [((y0 + r) * w + x0 + c) * 3 for c, r in drawn]
                    shown = sum(raw[i:i + 3] == bytes(rows[r][c]) for i, (c, r) in zip(at, drawn)) / len(drawn)
                self.assertGreater(shown, 0.95)
                subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True)
                subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
                self.assertEqual(game.wait(timeout=10), 0)
            finally:
                if game.poll() is None:
                    game.kill()
                    game.wait()
                game.stderr.close()


if __name__ == "__main__":
    unittest.main()
