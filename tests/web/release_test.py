#!/usr/bin/env python3
"""release_test.py - the distributable page (packaging/web/dist.py) in headless Chromium: installable, offline, updated.

Made from the web build in $KORVANE_WEB_BUILD (default build-web) into scratch
folders and served from one address, as a web server would: the manifest is
valid and the page installable, the page plays with the server gone after one
visit, and a new build served there takes over at the next visit.
"""
import gzip
import json
import os
import shutil
import struct
import sys
import tempfile
import threading
import time
import unittest
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "packaging", "web"))
sys.path.insert(0, HERE)
import dist  # noqa: E402
from browser import Browser  # noqa: E402
from browser_test import RUNNING, left_mallet, sprite_shown  # noqa: E402

BUILD = os.environ.get("KORVANE_WEB_BUILD", os.path.join(HERE, "..", "..", "build-web"))
VERSION = dist.ProjectVersion(BUILD)
CACHED = ("caches.keys().then(function(names) { return names.filter(function(n) {"
          " return n.indexOf('korvane-') === 0; }).join(' '); })")


class Quiet(SimpleHTTPRequestHandler):
    extensions_map = dict(SimpleHTTPRequestHandler.extensions_map, **{
        ".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class Site:
    """One folder served at one address; stop() cuts the network, start() brings it back, perhaps with another
    folder, at the same address (the same origin, so the same service worker and caches)."""

    def __init__(self):
        self.port = 0
        self.server = None

    def start(self, folder):
        self.server = ThreadingHTTPServer(("127.0.0.1", self.port), partial(Quiet, directory=folder))
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return "http://127.0.0.1:%d/" % self.port

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None


def PngSize(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    return struct.unpack(">II", head[16:24])


class Release(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="korvane-release.")
        self.site = Site()
        self.browser = Browser(640, 480)

    def tearDown(self):
        self.browser.close()
        self.site.stop()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def make(self, name, version=VERSION, touch=None):
        """A distributable folder of the build; touch changes the game's script as a new build would."""
        build = self.scratch + "/" + name + "-build"
        os.makedirs(build)
        for f in dist.GAME_FILES + ["korvane.html"]:
            shutil.copy(os.path.join(BUILD, f), build)
        if touch:
            with open(os.path.join(build, "korvane.js"), "a") as f:
                f.write("\n// %s\n" % touch)
        out = os.path.join(self.scratch, name)
        return out, dist.Make(build, out, version)

    def visit(self, url, version):
        """Opens the page, starts the game with a key, waits for its frames and for the version shown."""
        self.browser.open(url)
        self.browser.wait_for("document.body.dataset.state === 'waiting'", timeout=30)
        self.browser.key("ShiftLeft", "Shift", 16)
        self.browser.wait_for(RUNNING, timeout=30)
        self.assertEqual(self.browser.evaluate("document.getElementById('korvane-version').textContent"),
                         "v" + version)

    def wait_cached(self, build_id):
        """Until the page is under the build's worker and its cache is the only one."""
        self.browser.wait_for("navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL"
                              " && navigator.serviceWorker.ready.then(function(r) {"
                              " return r.active && r.active.state === 'activated'; })", timeout=30)
        deadline = time.time() + 30
        while self.browser.evaluate(CACHED) != "korvane-" + build_id and time.time() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.browser.evaluate(CACHED), "korvane-" + build_id)

    def plays(self):
        """Z moves the left mallet to the bottom slot on the page's canvas."""
        self.browser.key("KeyZ", "z", 90)
        deadline = time.time() + 10
        shown = 0
        while shown < 0.95 and time.time() < deadline:
            shown = sprite_shown(self.browser.screenshot(), "left_mallet_raised", *left_mallet(2))
        self.assertGreater(shown, 0.95, "the left mallet at the bottom slot after Z")

    def test_manifest_is_valid_and_the_page_installable(self):
        folder, build_id = self.make("a")
        self.visit(self.site.start(folder), VERSION)
        self.wait_cached(build_id)
        got = self.browser.call("Page.getAppManifest")
        self.assertEqual(got.get("errors"), [])
        self.assertTrue(got["url"].split("?")[0].endswith("/manifest.webmanifest"), got["url"])
        manifest = json.loads(got["data"])
        self.assertEqual((manifest["name"], manifest["start_url"], manifest["display"], manifest["version"]),
                         ("Korvane", "./", "fullscreen", VERSION))
        sizes = {}
        for icon in manifest["icons"]:
            width, height = PngSize(os.path.join(folder, icon["src"]))
            self.assertEqual(icon["sizes"], "%dx%d" % (width, height), icon["src"])
            sizes[width] = icon["type"]
        # Chromium asks for 192 and 512 to install; launchers and tabs take the smaller ones.
        for size in (48, 96, 144, 192, 512):
            self.assertEqual(sizes.get(size), "image/png", size)
        self.assertEqual(self.browser.call("Page.getInstallabilityErrors")["installabilityErrors"], [])

    def test_the_large_files_have_hashed_names_and_gzip_beside_them(self):
        folder, _ = self.make("a")
        names = set(os.listdir(folder))
        for game_file in dist.GAME_FILES:
            stem, ext = os.path.splitext(game_file)
            hashed = [n for n in names if n.startswith(stem + ".") and n.endswith(ext)]
            self.assertEqual(len(hashed), 1, (game_file, sorted(names)))
            with open(os.path.join(folder, hashed[0]), "rb") as f:
                data = f.read()
            self.assertEqual(hashed[0], "%s.%s%s" % (stem, dist.Hash(data), ext))
            with gzip.open(os.path.join(folder, hashed[0] + ".gz")) as f:
                self.assertEqual(f.read(), data)
        self.assertTrue(os.path.isfile(folder + ".zip"))
        # The same build makes the same names: a cache is only ever missed by a change.
        again, _ = self.make("b")
        self.assertEqual(sorted(n for n in os.listdir(again) if n.startswith("korvane.")),
                         sorted(n for n in names if n.startswith("korvane.")))

    def test_plays_with_the_network_cut_after_one_visit(self):
        folder, build_id = self.make("a")
        url = self.site.start(folder)
        self.visit(url, VERSION)
        self.wait_cached(build_id)
        self.site.stop()
        self.visit(url, VERSION)
        self.plays()
        # And the cut is real: a file the build does not cache cannot be fetched.
        self.assertEqual(self.browser.evaluate("fetch('korvane.html').then(function(r) { return 'got ' + r.status; },"
                                               " function() { return 'no network'; })"), "no network")

    def test_a_new_build_takes_over_at_the_next_visit(self):
        first, first_id = self.make("a")
        second, second_id = self.make("b", version=VERSION + "-next", touch="the next build")
        self.assertNotEqual(first_id, second_id)
        url = self.site.start(first)
        self.visit(url, VERSION)
        self.wait_cached(first_id)
        self.site.stop()
        # The next visit, online, meets the new build on the same address.
        self.site.start(second)
        self.visit(url, VERSION + "-next")
        self.wait_cached(second_id)
        # Offline again: the new build is the one that plays; the first one's cache is gone.
        self.site.stop()
        self.visit(url, VERSION + "-next")
        self.plays()
        scripts = self.browser.evaluate("Array.prototype.map.call(document.scripts, function(s) { return s.src; })"
                                        ".filter(function(s) { return s; }).join(' ')")
        self.assertIn(dist.Hash(dist.Read(os.path.join(self.scratch, "b-build", "korvane.js"))), scripts)


if __name__ == "__main__":
    unittest.main()
