#!/usr/bin/env python3
"""installer_test.py - the Windows installer under Wine: silent install, play the installed game, silent uninstall.

Usage: tests/windows/installer_test.py   (tests/windows/ci.sh runs it after run_under_wine.sh)

Builds korvane.exe with mingw-w64 in $KORVANE_WIN_BUILD (default build-win),
makes korvane-<version>-win64.exe and .zip with cpack (NSIS, ZIP), then in a
fresh Wine prefix of its own, on an Xvfb of its own:
  - installs with /S and checks the files under Program Files\\Korvane, the
    Start-menu shortcut to the installed program and the uninstaller's entry
    in Windows' list of programs, version and icon included; installs once
    more over it, as an upgrade does;
  - starts the installed game: its first frame, Z moves the left mallet to
    the bottom slot, Esc ends it with exit code 0;
  - uninstalls with /S and checks that the install folder, the Start-menu
    folder and the list's entry are gone.
Exits 1 on the first failure, keeping the prefix and logs (KORVANE_KEEP=1 keeps them anyway).
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tests", "support"))
from shot import Shot  # noqa: E402
from sprites import LEFT_SLOTS, RIGHT_SLOTS  # noqa: E402
from xvfb import Xvfb  # noqa: E402

WIN_BUILD = os.environ.get("KORVANE_WIN_BUILD", os.path.join(REPO, "build-win"))
WINDOW_TIMEOUT = float(os.environ.get("KORVANE_WINDOW_TIMEOUT", "90"))  # s; a cold Wine takes its time
UNINSTALL_KEY = r"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvane"
PASSED = []


def say(text):
    print("installer_test: " + text, flush=True)


def passed(text):
    PASSED.append(text)
    say(text)


class Failed(Exception):
    pass


def check(ok, what, detail=""):
    if not ok:
        raise Failed(what + ("\n" + detail if detail else ""))
    passed(what)


def run(command, log, timeout=600, **kw):
    """Runs a command with its output in the log file; its exit code."""
    with open(log, "ab") as out:
        out.write(("$ " + " ".join(command) + "\n").encode())
        out.flush()
        return subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, timeout=timeout, **kw).returncode


def must(command, log, what, **kw):
    if run(command, log, **kw) != 0:
        with open(log, errors="replace") as f:
            sys.stdout.write(f.read()[-4000:])
        raise Failed(what)


def project_version(build):
    cache = open(os.path.join(build, "CMakeCache.txt")).read()
    return re.search(r"^CMAKE_PROJECT_VERSION:[A-Z]+=(.+)$", cache, re.M).group(1)


def version_resource(exe):
    """(the fixed file version as 4 numbers, {name: text}) of a PE file's version resource."""
    data = open(exe, "rb").read()
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None, {}
    ms, ls = struct.unpack("<II", data[at + 8:at + 16])
    fixed = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for name in ["ProductName", "ProductVersion", "FileVersion", "CompanyName"]:
        key = (name + "\0").encode("utf-16-le")
        i = data.find(key)
        if i < 0:
            continue
        i += len(key)
        i += (4 - i % 4) % 4  # the value starts on a 32-bit boundary
        end = i
        while data[end:end + 2] != b"\0\0":
            end += 2
        strings[name] = data[i:end].decode("utf-16-le")
    return fixed, strings


def Unstamped(pe):
    """A PE file with its header's time stamp and checksum zeroed: cpack strips the program once for each
    package, and each strip writes the time it ran."""
    header = struct.unpack("<I", pe[0x3C:0x40])[0]
    out = bytearray(pe)
    out[header + 8:header + 12] = bytes(4)  # TimeDateStamp
    out[header + 24 + 64:header + 24 + 68] = bytes(4)  # the optional header's CheckSum
    return bytes(out)


def registry_section(prefix, key):
    """{value name: text} of a key in the prefix's machine registry, or None when it is not there."""
    text = open(os.path.join(prefix, "system.reg"), encoding="utf-8", errors="replace").read()
    match = re.search(r"^\[%s\][^\n]*\n(.*?)(?:\n\n|\Z)" % re.escape(key), text, re.M | re.S)
    if not match:
        return None
    values = {}
    for line in match.group(1).splitlines():
        pair = re.match(r'^"([^"]+)"="(.*)"$', line)
        if pair:
            values[pair.group(1)] = pair.group(2).replace('\\"', '"').replace("\\\\", "\\")
    return values


def files_under(path):
    return sorted(os.path.relpath(os.path.join(d, f), path) for d, _, fs in os.walk(path) for f in fs)


def play(env, exe, log):
    """Starts the installed game, checks its first frame and a mallet key, ends it with Esc; its exit code."""
    with open(log, "ab") as out:
        game = subprocess.Popen(["wine", exe], env=env, stdout=out, stderr=subprocess.STDOUT)
    try:
        window = None
        deadline = time.monotonic() + WINDOW_TIMEOUT
        while not window and time.monotonic() < deadline and game.poll() is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Korvane$"], env=env,
                                   capture_output=True, text=True).stdout.split()
            window = found[0] if found else None
            time.sleep(0.1)
        check(window is not None, "the installed game shows its window", "exit %s" % game.poll())
        # The first frame: both mallets raised beside their top slots.
        first = [("left_mallet_raised", LEFT_SLOTS[0][0] - 50, LEFT_SLOTS[0][1]),
                 ("right_mallet_raised", RIGHT_SLOTS[0][0] + 50, RIGHT_SLOTS[0][1])]
        shot = shot_until(env["DISPLAY"], lambda s: all(s.sprite_shown(*m) > 0.95 for m in first))
        check(all(shot.sprite_shown(*m) > 0.95 for m in first), "its first frame shows both mallets at the top",
              str([shot.sprite_shown(*m) for m in first]))
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True)
        subprocess.run(["xdotool", "key", "z"], env=env, check=True)
        bottom = ("left_mallet_raised", LEFT_SLOTS[2][0] - 50, LEFT_SLOTS[2][1])
        shot = shot_until(env["DISPLAY"], lambda s: s.sprite_shown(*bottom) > 0.95)
        check(shot.sprite_shown(*bottom) > 0.95 and shot.sprite_shown(*first[0]) < 0.5,
              "Z moves the left mallet to the bottom slot")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True)
        subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
        try:
            return game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failed("the installed game still runs 20 s after Esc")
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def shot_until(display, shows, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        shot = Shot(display)
        if shows(shot) or time.monotonic() > deadline:
            return shot
        time.sleep(0.1)


def main():
    for tool in ["wine", "wineboot", "wineserver", "makensis", "cpack", "xdotool", "import", "Xvfb"]:
        if not shutil.which(tool):
            raise Failed("%s is not installed (tests/windows/ci.sh installs it)" % tool)
    work = tempfile.mkdtemp(prefix="korvane-installer.")
    log = os.path.join(work, "log")
    keep = os.environ.get("KORVANE_KEEP") == "1"
    prefix = os.path.join(work, "prefix")
    env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG=os.environ.get("WINEDEBUG", "-all"),
               WINEDLLOVERRIDES="mscoree,mshtml=")
    xvfb = None
    try:
        say("building korvane.exe in %s" % WIN_BUILD)
        generator = [] if os.path.exists(os.path.join(WIN_BUILD, "CMakeCache.txt")) else ["-G", "Ninja"]
        must(["cmake", "-S", REPO, "-B", WIN_BUILD, *generator,
              "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(REPO, "cmake", "mingw-w64.cmake"),
              "-DKORVANE_TESTS=OFF", "-DKORVANE_BENCH=OFF"], log, "configuring the Windows build failed")
        must(["cmake", "--build", WIN_BUILD, "--target", "korvane", "-j", str(os.cpu_count() or 2)], log,
             "building korvane.exe failed")
        version = project_version(WIN_BUILD)
        out = os.path.join(work, "release")
        must(["cpack", "--config", os.path.join(WIN_BUILD, "CPackConfig.cmake"), "-B", out], log, "cpack failed")
        made = sorted(f for f in os.listdir(out) if os.path.isfile(os.path.join(out, f)))
        name = "korvane-%s-win64" % version
        check(made == [name + ".exe", name + ".zip"], "cpack made %s.exe and %s.zip" % (name, name), str(made))
        installer = os.path.join(out, name + ".exe")
        pe = open(installer, "rb").read()
        header = struct.unpack("<I", pe[0x3C:0x40])[0]
        machine, magic = struct.unpack("<H", pe[header + 4:header + 6])[0], pe[header + 24:header + 26]
        check(pe[header:header + 4] == b"PE\0\0" and machine == 0x8664 and magic == b"\x0b\x02",
              "the installer is a 64-bit Windows program (x86-64, PE32+)", "%#x %r" % (machine, magic))
        with zipfile.ZipFile(os.path.join(out, name + ".zip")) as z:
            zipped = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
        check(name + "/korvane.exe" in zipped, "the ZIP holds %s/korvane.exe" % name, str(sorted(zipped)))

        xvfb = Xvfb("640x480x24")
        env["DISPLAY"] = xvfb.display
        env.pop("SDL_VIDEODRIVER", None)
        must(["wineboot", "-i"], log, "wineboot failed", env=env)
        # wined3d's GDI renderer needs no OpenGL under Xvfb (as run_under_wine.sh).
        must(["wine", "reg", "add", r"HKCU\Software\Wine\Direct3D", "/v", "renderer", "/t", "REG_SZ", "/d", "gdi",
              "/f"], log, "cannot set the Direct3D renderer", env=env)
        must(["wineserver", "-w"], log, "wineserver", env=env)
        passed("a fresh Wine prefix in %s" % prefix)

        must(["wine", installer, "/S"], log, "the silent install failed", env=env)
        must(["wineserver", "-w"], log, "wineserver", env=env)
        drive = os.path.join(prefix, "drive_c")
        folder = os.path.join(drive, "Program Files", "Korvane")
        installed = files_under(folder)
        check(installed == ["Uninstall.exe", "korvane.exe", "license.txt"],
              "installed under Program Files\\Korvane: korvane.exe, license.txt, Uninstall.exe", str(installed))
        exe = os.path.join(folder, "korvane.exe")
        check(Unstamped(open(exe, "rb").read()) == Unstamped(zipped[name + "/korvane.exe"]),
              "the installed program is the ZIP's")
        fixed, strings = version_resource(exe)
        numbers = tuple(int(v) for v in version.split(".")) + (0,)
        check(fixed == numbers[:4] and strings.get("ProductVersion") == version and
              strings.get("ProductName") == "Korvane", "the program's version resource says Korvane %s" % version,
              "%s %s" % (fixed, strings))
        menu = os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", "Korvane")
        shortcuts = files_under(menu) if os.path.isdir(menu) else []
        check(shortcuts == ["Korvane.lnk", "Uninstall.lnk"], "the Start menu has Korvane and its uninstaller",
              str(shortcuts))
        link = open(os.path.join(menu, "Korvane.lnk"), "rb").read()
        check(b"Program Files\\Korvane\\korvane.exe" in link or
              "Program Files\\Korvane\\korvane.exe".encode("utf-16-le") in link,
              "the shortcut starts the installed program (and shows its icon)")
        entry = registry_section(prefix, UNINSTALL_KEY)
        expected = {"DisplayName": "Korvane", "DisplayVersion": version, "Publisher": "Pelstrom",
                    "DisplayIcon": r"C:\Program Files\Korvane\korvane.exe",
                    "UninstallString": r'"C:\Program Files\Korvane\Uninstall.exe"'}
        got = {k: (entry or {}).get(k) for k in expected}
        check(got == expected, "Windows' list of programs has Korvane %s with its icon and uninstaller" % version,
              "%s\n%s" % (got, entry))

        # Installing over an installed copy (an upgrade) removes the old one first, silently, and
        # leaves the same files and one entry.
        must(["wine", installer, "/S"], log, "installing over the installed copy failed", env=env)
        must(["wineserver", "-w"], log, "wineserver", env=env)
        check(files_under(folder) == installed and registry_section(prefix, UNINSTALL_KEY) == entry and
              files_under(menu) == shortcuts, "installing again over it leaves the same files, shortcuts and entry",
              "%s %s" % (files_under(folder), files_under(menu)))

        rc = play(env, exe, log)
        check(rc == 0, "Esc ends the installed game with exit code 0", "exit code %s" % rc)
        must(["wineserver", "-w"], log, "wineserver", env=env)

        # The uninstaller copies itself out of the folder and runs from there: wait for every process.
        must(["wine", os.path.join(folder, "Uninstall.exe"), "/S"], log, "the silent uninstall failed", env=env)
        must(["wineserver", "-w"], log, "wineserver", env=env)
        left = files_under(folder) if os.path.exists(folder) else []
        check(not os.path.exists(folder), "the install folder is gone", str(left))
        check(not os.path.exists(menu), "the Start-menu folder is gone",
              str(files_under(menu)) if os.path.isdir(menu) else "")
        check(registry_section(prefix, UNINSTALL_KEY) is None, "the list of programs no longer has Korvane")
        say("%d passed, 0 failed" % len(PASSED))
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
        return 0
    except (Failed, subprocess.TimeoutExpired) as e:
        say("FAIL: %s" % e)
        say("%d passed, 1 failed; prefix and log kept in %s" % (len(PASSED), work))
        return 1
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
        if xvfb:
            xvfb.close()


if __name__ == "__main__":
    sys.exit(main())
