#!/usr/bin/env python3
"""dist.py - the web build as a folder to put on any web server, and the same as a zip.

Usage: packaging/web/dist.py BUILD_DIR [OUT_DIR] [--version VERSION]   (scripts/web.sh --dist runs it)

BUILD_DIR holds the page as the build made it (korvane.html, .js, .wasm,
.data); VERSION is the project's (from BUILD_DIR's CMakeCache.txt unless
given). OUT_DIR (default BUILD_DIR/dist/korvane-VERSION-web) is made afresh,
with beside it OUT_DIR's name + .zip:
  index.html                      the page, with the manifest, the version and the worker added
  korvane.<hash>.js/.wasm/.data   the game's files, named by their contents' hash, so a new
                                  build never meets an old file in a cache
  *.gz                            each large file compressed (gzip -9) for servers that send
                                  precompressed files (nginx gzip_static, Apache MultiViews)
  manifest.webmanifest            name, colours and icons: the page can be installed as an app
  icons/korvane-<size>.<hash>.png the icon drawn at the sizes browsers ask for (48 to 512)
  sw.js                           the service worker: plays offline after one visit
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import struct
import sys
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "resources", "art"))
import make_icon  # noqa: E402  (the icon's drawing, at any size)

ICON_SIZES = [48, 72, 96, 144, 192, 512]
LARGE = 1024  # bytes: smaller files are not worth a .gz of their own
GAME_FILES = ["korvane.js", "korvane.wasm", "korvane.data"]


def Read(path, mode="rb"):
    with open(path, mode) as f:
        return f.read()


def Hash(data):
    return hashlib.sha256(data).hexdigest()[:12]


def Png(rows):
    """An 8-bit RGBA PNG of rows of (r, g, b) or None (transparent)."""
    raw = b"".join(b"\0" + b"".join(bytes(c) + b"\xff" if c else b"\0\0\0\0" for c in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    size = len(rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def Icon(size):
    # Fewer samples a pixel at the large sizes: the edges are already smooth there.
    make_icon.SAMPLES = 4 if size <= 96 else 2
    return Png(make_icon.render(size))


def ProjectVersion(build):
    cache = os.path.join(build, "CMakeCache.txt")
    match = re.search(r"^CMAKE_PROJECT_VERSION:[A-Z]+=(.+)$", Read(cache, "r"), re.M)
    if not match:
        sys.exit("dist.py: no project version in " + cache)
    return match.group(1)


def Template(name, **values):
    text = Read(os.path.join(HERE, name), "r")
    for key, value in values.items():
        text = text.replace("@%s@" % key, value)
    left = re.findall(r"@[A-Z]+@", text)
    if left:
        sys.exit("dist.py: %s: nothing for %s" % (name, left))
    return text


def Make(build, out, version):
    for name in GAME_FILES + ["korvane.html"]:
        if not os.path.isfile(os.path.join(build, name)):
            sys.exit("dist.py: %s is missing from %s (scripts/web.sh --build makes it)" % (name, build))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, "icons"))
    written = {}  # name in the folder -> bytes

    def Put(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        written[name] = data

    hashed = {}
    for name in GAME_FILES:
        data = Read(os.path.join(build, name))
        stem, ext = os.path.splitext(name)
        hashed[name] = "%s.%s%s" % (stem, Hash(data), ext)
        Put(hashed[name], data)

    icons = []
    for size in ICON_SIZES:
        png = Icon(size)
        name = "icons/korvane-%d.%s.png" % (size, Hash(png))
        Put(name, png)
        icons.append({"src": name, "sizes": "%dx%d" % (size, size), "type": "image/png", "purpose": "any"})
    manifest = json.dumps({
        "name": "Korvane",
        "short_name": "Korvane",
        "description": "Arcade game that doubles as a live test of a game controller",
        "version": version,
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "background_color": "#000000",
        "theme_color": "#000000",
        "icons": icons,
    }, indent=2).encode() + b"\n"
    Put("manifest.webmanifest", manifest)
    manifest_url = "manifest.webmanifest?v=" + Hash(manifest)

    page = Read(os.path.join(build, "korvane.html"), "r")
    tag = re.search(r'<script[^>]*\bsrc="korvane\.js"[^>]*>', page)
    if not tag or "</head>" not in page:
        sys.exit("dist.py: korvane.html has no </head> or no script tag for korvane.js")
    release = Template("release.js", FILES=json.dumps(hashed), VERSION=version)
    page = (page[:tag.start()] + "<script>\n" + release + "</script>\n" +
            tag.group(0).replace('src="korvane.js"', 'src="%s"' % hashed["korvane.js"]) + page[tag.end():])
    head = ('<link rel="manifest" href="%s">\n<meta name="theme-color" content="#000000">\n'
            '<link rel="icon" type="image/png" sizes="48x48" href="%s">\n'
            '<link rel="apple-touch-icon" href="%s">\n' % (manifest_url, icons[0]["src"], icons[-2]["src"]))
    page = page.replace("</head>", head + "</head>", 1)
    Put("index.html", page.encode())

    files = ["./", "index.html", manifest_url] + sorted(n for n in written if n not in ("index.html",
                                                                                        "manifest.webmanifest"))
    build_id = "%s-%s" % (version, Hash("".join(files).encode() + page.encode()))
    Put("sw.js", Template("sw.js", BUILD=build_id, FILES=json.dumps(files, indent=2)).encode())

    for name, data in sorted(written.items()):
        if len(data) >= LARGE and not name.endswith(".png"):
            # mtime 0 and no name inside: the same file makes the same .gz.
            with open(os.path.join(out, name + ".gz"), "wb") as f:
                with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=f, mtime=0) as z:
                    z.write(data)

    archive = out.rstrip("/") + ".zip"
    top = os.path.basename(out.rstrip("/"))
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for folder, _, names in sorted(os.walk(out)):
            for name in sorted(names):
                path = os.path.join(folder, name)
                z.write(path, os.path.join(top, os.path.relpath(path, out)))
    return build_id


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("out", nargs="?")
    parser.add_argument("--version")
    args = parser.parse_args()
    version = args.version or ProjectVersion(args.build)
    out = os.path.abspath(args.out or os.path.join(args.build, "dist", "korvane-%s-web" % version))
    build_id = Make(os.path.abspath(args.build), out, version)
    for folder, _, names in sorted(os.walk(out)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            print("%9d  %s" % (os.path.getsize(path), os.path.relpath(path, os.path.dirname(out))))
    print("%9d  %s" % (os.path.getsize(out + ".zip"), os.path.basename(out) + ".zip"))
    print("build %s" % build_id)


if __name__ == "__main__":
    main()
