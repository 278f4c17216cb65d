"""browser.py - headless Chromium driven over the DevTools protocol through a pipe, and the page server."""
import base64
import fcntl
import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

CHROMIUM = os.environ.get("KORVANE_CHROMIUM") or shutil.which("chromium") or "chromium"


class Server:
    """An HTTP server on 127.0.0.1 at a free port, serving one folder (this file run as a program), with
    extra response headers when given (say a Permissions-Policy)."""

    def __init__(self, folder, headers=None):
        self.proc = subprocess.Popen(
            ["python3", "-u", os.path.abspath(__file__), "serve", folder, json.dumps(headers or {})],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        match = re.search(r"port (\d+)", line)
        if not match:
            self.close()
            raise RuntimeError("the page server did not start: " + line)
        self.base = "http://127.0.0.1:%s/" % match.group(1)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait()
        if self.proc.stdout:
            self.proc.stdout.close()


def serve(folder, headers):
    import functools
    import http.server

    class Handler(http.server.SimpleHTTPRequestHandler):
        def end_headers(self):
            for name, value in headers.items():
                self.send_header(name, value)
            super().end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    print("serving on port %d" % server.server_address[1], flush=True)
    server.serve_forever()


def _high_fd(fd):
    """The same pipe end at a descriptor above 9, so that the child's 3 and 4 cannot collide with it."""
    high = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return high


class Browser:
    """One Chromium process with one page of width x height CSS pixels, scale device pixels to one
    (screenshots are in device pixels); commands go to that page."""

    def __init__(self, width=640, height=480, extra_args=(), scale=1):
        self.profile = tempfile.mkdtemp(prefix="korvane-chromium-")
        to_browser_r, to_browser_w = (_high_fd(fd) for fd in os.pipe())
        from_browser_r, from_browser_w = (_high_fd(fd) for fd in os.pipe())
        args = [CHROMIUM, "--headless=new", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run", "--no-default-browser-check",
                "--disable-extensions", "--mute-audio", "--remote-debugging-pipe",
                "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args += list(extra_args) + ["about:blank"]

        def child_pipes():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.proc = subprocess.Popen(args, preexec_fn=child_pipes, pass_fds=(3, 4),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.out = os.fdopen(to_browser_w, "wb", buffering=0)
        self.inp = os.fdopen(from_browser_r, "rb", buffering=0)
        self.pending = b""
        self.next_id = 0
        self.events = []
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True,
                                 session=None)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=False)

    def _read_message(self):
        while b"\0" not in self.pending:
            chunk = self.inp.read(65536)
            if not chunk:
                raise RuntimeError("Chromium closed the DevTools pipe")
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session="page", **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        target = self.session if session == "page" else session
        if target:
            message["sessionId"] = target
        self.out.write(json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def wait_for(self, expression, timeout=20.0):
        """Polls a page expression until it is truthy (one that throws, as on a page still loading, is not,
        nor one asked as the page reloads); returns its value, or fails after timeout seconds."""
        deadline = time.time() + timeout
        guarded = "(function() { try { return (%s); } catch (e) { return false; } })()" % expression
        while True:
            try:
                value = self.evaluate(guarded)
            except RuntimeError as e:
                if "navigated or closed" not in str(e):
                    raise
                value = False
            if value:
                return value
            if time.time() > deadline:
                raise AssertionError("the page never got to: " + expression)
            time.sleep(0.05)

    def before_scripts(self, source):
        """Runs source in every new document of the page before any of its own scripts."""
        self.call("Page.addScriptToEvaluateOnNewDocument", source=source)

    def open(self, url):
        self.call("Page.navigate", url=url)

    def key(self, code, key, vk, down=True, up=True):
        """Presses (and releases) the key at position code, as a real keyboard would send it."""
        params = {"code": code, "key": key, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        if down:
            text = {"text": key} if len(key) == 1 else {}
            self.call("Input.dispatchKeyEvent", type="keyDown", **params, **text)
        if up:
            self.call("Input.dispatchKeyEvent", type="keyUp", **params)

    def screenshot(self):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return Picture(base64.b64decode(data))

    def pids(self):
        """The browser's process and all its descendants."""
        found = [self.proc.pid]
        children = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry))
        i = 0
        while i < len(found):
            found += children.get(found[i], [])
            i += 1
        return found

    def cpu_seconds(self):
        """User and system CPU time of the browser's processes so far, from /proc."""
        tick = os.sysconf("SC_CLK_TCK")
        total = 0
        for pid in self.pids():
            try:
                with open("/proc/%d/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            total += int(fields[11]) + int(fields[12])
        return total / tick

    def close(self):
        try:
            self.call("Browser.close", session=None)
        except (RuntimeError, OSError, BrokenPipeError):
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for f in (self.out, self.inp):
            try:
                f.close()
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)


class Picture:
    """A decoded PNG screenshot: 8-bit RGB or RGBA, non-interlaced, as Chromium writes them."""

    def __init__(self, png):
        assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
        pos, idat = 8, b""
        while pos < len(png):
            length, kind = struct.unpack_from(">I4s", png, pos)
            body = png[pos + 8:pos + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
                assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format"
                channels = 3 if colour == 2 else 4
            elif kind == b"IDAT":
                idat += body
            pos += 12 + length
        raw = zlib.decompress(idat)
        stride = self.width * channels
        rows, prev = [], bytearray(stride)
        for y in range(self.height):
            start = y * (stride + 1)
            kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                if kind == 1:
                    line[i] = (line[i] + a) & 0xFF
                elif kind == 2:
                    line[i] = (line[i] + b) & 0xFF
                elif kind == 3:
                    line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
                elif kind == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            rows.append(bytes(line))
            prev = line
        self.channels = channels
        self.rows = rows

    def at(self, x, y):
        row, i = self.rows[y], x * self.channels
        return row[i], row[i + 1], row[i + 2]


if __name__ == "__main__":
    import sys
    if len(sys.argv) == 4 and sys.argv[1] == "serve":
        serve(sys.argv[2], json.loads(sys.argv[3]))
