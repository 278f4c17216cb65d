#!/usr/bin/env python3
"""measure.py - figures of the web build (not a test): download sizes, page load to first frame, idle CPU.

  python3 tests/web/measure.py [build folder ...] [--seconds 20] [--rounds 2 (0: no idle runs)] [--idle-only]

Given several build folders (say the landed build and a new one), each gets
its rows, and the idle runs of all of them and of the empty page alternate
in one run.

CPU is the user+system time of all of headless Chromium's processes, read
from /proc, while the page runs untouched; the same for a page that does
nothing but ask for every animation frame is the floor any game page pays.
"""
import gzip
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from browser import Browser, Server  # noqa: E402
from browser_test import PAD_STAND_IN, PADS, RUNNING  # noqa: E402

# A pad the browser knows before the page loads, so that the game starts at once.
KNOWN_PAD = PAD_STAND_IN + "korvanePlug(korvaneMakePad(%r, 'standard', 4, 17), false);" % PADS["standard"]["id"]

EMPTY_RAF_PAGE = ("data:text/html,<!doctype html><title>rAF</title><canvas width=640 height=480></canvas>"
                  "<script>function f(){requestAnimationFrame(f)}requestAnimationFrame(f)</script>")


def sizes(folder):
    rows = []
    for name in ["korvane.wasm", "korvane.js", "korvane.html", "korvane.data"]:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    return rows


# Loads to the first frame for each build.
LOADS = 12


def first_frame_ms(server):
    """One load of the page, to its first frame, in the page's clock."""
    browser = Browser()
    try:
        browser.before_scripts(KNOWN_PAD)
        browser.open(server.base + "korvane.html")
        return browser.wait_for("Module.korvaneFirstFrameAt")
    finally:
        browser.close()


# Marks each key-down and each canvas update with the page's clock.
KEY_TIMES = """
window.korvaneKeyTimes = []; window.korvanePutTimes = [];
window.addEventListener('keydown', function(e) { korvaneKeyTimes.push(performance.now()); }, true);
var put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function() {
  korvanePutTimes.push(performance.now());
  return put.apply(this, arguments);
};
"""


def key_latency_ms(server, keys=40):
    """From each key-down event to the first canvas update after it, in the page's own clock."""
    browser = Browser()
    try:
        browser.before_scripts(KNOWN_PAD + KEY_TIMES)
        browser.open(server.base + "korvane.html")
        browser.wait_for(RUNNING)
        for i in range(keys):
            code, vk = (("KeyZ", 90), ("KeyQ", 81))[i % 2]  # the mallet moves at every key
            browser.key(code, code[-1].lower(), vk)
            time.sleep(0.1 + 0.0137 * (i % 5))  # keys fall at different points of the refresh
        keys_at, puts_at = browser.evaluate("[korvaneKeyTimes, korvanePutTimes]")
        latencies = []
        for k in keys_at:
            later = [p for p in puts_at if p >= k]
            if later:
                latencies.append(later[0] - k)
        return latencies
    finally:
        browser.close()


def idle_cpu(url, seconds, game=False, pad=False):
    browser = Browser()
    try:
        if pad:
            browser.before_scripts(KNOWN_PAD)
        browser.open(url)
        if game and not pad:
            browser.wait_for("document.body.dataset.state === 'waiting'")
            browser.key("ShiftLeft", "Shift", 16)
        if game:
            browser.wait_for(RUNNING)
        time.sleep(2)  # past start-up
        start_cpu, start = browser.cpu_seconds(), time.time()
        # Canvas updates, waits handed to the browser, frames the game presented (new or repeated).
        counts = ("typeof Module === 'object' ? [Module.korvaneFrames || 0, Module.korvaneYields || 0,"
                  " Module._KorvanePresentCount ? Module._KorvanePresentCount() : -1] : [0, 0, -1]")
        before = browser.evaluate(counts)
        time.sleep(seconds)
        cpu, wall = browser.cpu_seconds() - start_cpu, time.time() - start
        after = browser.evaluate(counts)
        rates = [(a - b) / wall if b >= 0 else -1 for a, b in zip(after, before)]
        return (cpu / wall,) + tuple(rates)
    finally:
        browser.close()


def parse(argv):
    folders, seconds, rounds, idle_only = [], 20.0, 2, False
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg == "--seconds":
            seconds = float(args.pop(0))
        elif arg == "--rounds":
            rounds = int(args.pop(0))
        elif arg == "--idle-only":
            idle_only = True
        else:
            folders.append(arg)
    return folders or [os.path.join(HERE, "..", "..", "build-web")], seconds, rounds, idle_only


def idle_rounds(servers, seconds, rounds):
    """The empty page and each build's game (keyboard only, then with a pad), one after the other, rounds
    times over, so that a machine whose load drifts weighs on every row alike."""
    empty, games = [], {(folder, pad): [] for folder in servers for pad in (False, True)}
    for _ in range(rounds):
        for folder, server in servers.items():
            for pad in (False, True):
                empty.append(idle_cpu(EMPTY_RAF_PAGE, seconds)[0])
                games[(folder, pad)].append(idle_cpu(server.base + "korvane.html", seconds, game=True, pad=pad))
    floor = statistics.mean(empty)
    print("idle CPU, all Chromium processes, empty rAF page: %.1f %% of a core (%s)" % (
        100 * floor, ", ".join("%.1f" % (100 * e) for e in empty)))
    for (folder, pad), runs in games.items():
        cpu = statistics.mean(r[0] for r in runs)
        presents = statistics.mean(r[3] for r in runs)
        print("idle CPU, %s, game %s: %.1f %% of a core, %.2f x the empty page (runs %s; "
              "%.1f canvas updates/s, %.1f waits handed to the browser/s, %s frames presented/s)" % (
                  folder, "with a pad (the game's 10 ms poll timer)" if pad else "keyboard only", 100 * cpu,
                  cpu / floor if floor else 0, ", ".join("%.2f" % (r[0] / floor if floor else 0) for r in runs),
                  statistics.mean(r[1] for r in runs), statistics.mean(r[2] for r in runs),
                  "%.1f" % presents if presents >= 0 else "?"))


def main():
    folders, seconds, rounds, idle_only = parse(sys.argv[1:])
    servers = {}
    try:
        for folder in folders:
            servers[folder] = Server(folder)
        # The builds' loads alternate, one of each in turn, so that a machine whose load drifts
        # weighs on every build alike.
        loads = {folder: [] for folder in servers}
        for _ in range(0 if idle_only else LOADS):
            for folder, server in servers.items():
                loads[folder].append(first_frame_ms(server))
        for folder, server in servers.items():
            if idle_only:
                break
            print("== " + folder)
            total_raw = total_gz = 0
            print("%-14s %10s %10s" % ("file", "bytes", "gzip -9"))
            for name, raw, gz in sizes(folder):
                print("%-14s %10d %10d" % (name, raw, gz))
                if name in ("korvane.wasm", "korvane.js"):
                    total_raw, total_gz = total_raw + raw, total_gz + gz
            print("%-14s %10d %10d  (goal: 1 MB gzip)" % ("wasm + js", total_raw, total_gz))
            times = loads[folder]
            print("page load to first frame: median %.1f ms, min %.0f, max %.0f (%d loads)" % (
                statistics.median(times), min(times), max(times), len(times)))
            latencies = sorted(key_latency_ms(server))
            print("key-down to the canvas update that shows it (in-page clock): median %.1f ms, p95 %.1f, "
                  "max %.1f (%d keys)" % (statistics.median(latencies), latencies[int(0.95 * (len(latencies) - 1))],
                                         latencies[-1], len(latencies)))
        if rounds > 0:
            idle_rounds(servers, seconds, rounds)
    finally:
        for server in servers.values():
            server.close()


if __name__ == "__main__":
    main()
