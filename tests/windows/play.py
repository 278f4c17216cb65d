#!/usr/bin/env python3
"""play.py - plays the key script on a running game and writes down what each step shows on the screen.

Usage: play.py DISPLAY WINDOW OVERLAY_TEXT OUT.json

DISPLAY and WINDOW name the game's X display and window (xdotool's id);
OVERLAY_TEXT is what that build's overlay_text helper printed, so the score
and the last key's code on the screen are read with the same text rasteriser
that drew them. The script:
Q, A, Z, R, F, V, then a strike on the left target where a screenshot finds
it, then a held strike key, then strikes on the right target with C and E. After each step the state shown is written to
OUT.json with what the game's rules make of the step; compare_runs.py holds
each run to that and the two runs to each other. Escape is left to the caller.
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sprites import LEFT_SLOTS, RIGHT_SLOTS, WHITE, read_bmp  # noqa: E402

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
WIDTH, HEIGHT = 640, 480
TEXT_ORIGINS = {"score": (310, 225), "key": (5, 140)}  # where render.cpp writes them
SETTLE_S = 5.0       # how long a step may take to show on a loaded machine under Wine
STRIKE_SHOWN_S = 0.3  # the game shows a strike this long
HOLD_S = 0.7          # a held key: past the strike's end, well before the X server's auto-repeat (-ardelay)
TRIES = 8             # strikes tried before giving up (a target may jump between shot and key)


def opaque(name):
    """[(dx, dy, bytes)] of a sprite's pixels other than its white key."""
    w, h, rows = read_bmp(os.path.join(RESOURCES, name + ".bmp"))
    return [(c, r, bytes(rows[r][c])) for r in range(h) for c in range(w) if rows[r][c] != WHITE]


SPRITES = {name: opaque(name) for name in [
    "left_mallet_raised", "left_mallet_striking", "right_mallet_raised", "right_mallet_striking",
    "target_normal", "target_hit"]}
# The hit target is the normal one plus a few strokes where the normal one is white.
NORMAL_AT = {(x, y) for x, y, _ in SPRITES["target_normal"]}
HIT_STROKES = [(x, y, p) for x, y, p in SPRITES["target_hit"] if (x, y) not in NORMAL_AT]


def mallet_places(side):
    """[(slot, state, x, y)] where a side's mallet may stand (render.cpp's offsets)."""
    slots = LEFT_SLOTS if side == "left" else RIGHT_SLOTS
    out = []
    for slot, (x, y) in enumerate(slots):
        if side == "left":
            out += [(slot, "raised", x - 50, y), (slot, "striking", x - 15, y - 50)]
        else:
            out += [(slot, "raised", x + 50, y), (slot, "striking", x + 15, y - 50)]
    return out


def read_overlay_text(path):
    """{"score" or "key": {value: (width, height, bytes)}} from overlay_text's output."""
    texts = {kind: {} for kind in TEXT_ORIGINS}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 5 and parts[0] in texts:
                texts[parts[0]][int(parts[1])] = (int(parts[2]), int(parts[3]), bytes.fromhex(parts[4]))
    for kind, values in texts.items():
        if not values:
            raise SystemExit("play.py: no %s texts in %s" % (kind, path))
    return texts


class Shot:
    def __init__(self, display):
        self.raw = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "rgb:-"],
                                  check=True, capture_output=True).stdout
        if len(self.raw) != WIDTH * HEIGHT * 3:
            raise SystemExit("play.py: a shot of %d bytes, not 640x480 RGB" % len(self.raw))

    def at(self, x, y):
        i = (y * WIDTH + x) * 3
        return self.raw[i:i + 3]

    def matching(self, pixels, x0, y0, skip=frozenset()):
        """(pixels equal on the screen, pixels looked at) of a sprite placed at (x0, y0)."""
        equal = looked = 0
        for dx, dy, p in pixels:
            x, y = x0 + dx, y0 + dy
            if (x, y) in skip or not (0 <= x < WIDTH and 0 <= y < HEIGHT):
                continue
            looked += 1
            equal += self.at(x, y) == p
        return equal, looked

    def mallet(self, side):
        """(slot, state) of the mallet shown on that side, or None."""
        found = []
        for slot, state, x, y in mallet_places(side):
            equal, looked = self.matching(SPRITES["%s_mallet_%s" % (side, state)], x, y)
            if looked and equal >= 0.98 * looked:
                found.append((slot, state, x, y))
        return found[0] if len(found) == 1 else None

    def targets(self, side, covered):
        """[(slot, 'normal' or 'hit')] of the targets shown on that side."""
        shown = []
        for slot, (x, y) in enumerate(LEFT_SLOTS if side == "left" else RIGHT_SLOTS):
            equal, looked = self.matching(SPRITES["target_normal"], x, y, covered)
            if not looked or equal < 0.98 * looked:
                continue
            strokes, strokes_looked = self.matching(HIT_STROKES, x, y, covered)
            white = sum(1 for dx, dy, _ in HIT_STROKES if (x + dx, y + dy) not in covered
                        and self.at(x + dx, y + dy) == bytes(WHITE))
            if strokes_looked and strokes >= 0.9 * strokes_looked:
                shown.append((slot, "hit"))
            elif strokes_looked and white >= 0.9 * strokes_looked:
                shown.append((slot, "normal"))
            else:
                shown.append((slot, "unclear"))
        return shown

    def number(self, kind, texts):
        """The score or the last key's code shown, read against this build's own texts, or None."""
        x0, y0 = TEXT_ORIGINS[kind]
        for value, (w, h, pixels) in texts[kind].items():
            if all(self.at(x0 + x, y0 + y) == pixels[(y * w + x) * 3:(y * w + x) * 3 + 3]
                   for y in range(h) for x in range(w)):
                return value
        return None

    def state(self, texts):
        """What the frame shows: each mallet's slot and state, each side's targets, the score
        and the last key's code."""
        out = {"score": self.number("score", texts), "last_key": self.number("key", texts)}
        covered = set()
        for side in ("left", "right"):
            m = self.mallet(side)
            out[side + "_mallet"] = [m[0], m[1]] if m else None
            if m:
                covered |= {(m[2] + dx, m[3] + dy) for dx, dy, _ in SPRITES["%s_mallet_%s" % (side, m[1])]}
        for side in ("left", "right"):
            out[side + "_targets"] = [list(t) for t in self.targets(side, covered)]
        return out


class Player:
    def __init__(self, display, window, texts):
        self.display, self.window, self.texts = display, window, texts
        self.env = dict(os.environ, DISPLAY=display)
        self.steps = []
        self.points = 0  # strikes the game took, as far as the screen showed
        self.unseen = 0  # of them, those whose strike was over before a shot caught it

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, check=True, capture_output=True)

    def keys(self, *names):
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("key", "--delay", "15", *names)

    def shot(self):
        return Shot(self.display).state(self.texts)

    def settle(self, expected):
        """The state once it matches what is expected, or the last one seen after SETTLE_S."""
        deadline = time.time() + SETTLE_S
        while True:
            state = self.shot()
            if matches(state, expected) or time.time() > deadline:
                return state
            time.sleep(0.05)

    def record(self, name, state, expected):
        ok = matches(state, expected)
        self.steps.append({"step": name, "shown": state, "expected": expected, "ok": ok, "unseen": self.unseen})
        print("play: %-24s %s  %s" % (name, "ok  " if ok else "FAIL", describe(state)))
        if not ok:
            print("play: %-24s      expected %s" % ("", describe(expected)))

    def expect(self, left, right, left_target=("any", "normal"), score=None, key=ord("W"),
               right_target=("any", "normal")):
        return {"left_mallet": list(left), "right_mallet": list(right), "left_target": list(left_target),
                "right_target": list(right_target), "score": self.points if score is None else score,
                "last_key": key}

    def strike(self, name, hold, side="left", key="w"):
        """Moves a side's mallet onto its target found in a shot and strikes it with key, pressed
        or held. Records the strike as shown and, for a held key, the frame after the strike's
        end while it is still held. The other mallet stays where it is."""
        moves = "qaz" if side == "left" else "rfv"
        code = ord(key.upper())

        def expect(slot, pose, target):
            mallets = {side: [slot, pose], ("right" if side == "left" else "left"): self.mallets[
                "right" if side == "left" else "left"]}
            targets = {side + "_target": target}
            return self.expect(mallets["left"], mallets["right"], targets.get("left_target", ("any", "normal")),
                               key=code, right_target=targets.get("right_target", ("any", "normal")))

        for _ in range(TRIES):
            before = self.shot()
            slot = next((s for s, kind in before[side + "_targets"] if kind == "normal"), None)
            if slot is None or before["score"] is None:
                time.sleep(0.1)
                continue
            self.keys(moves[slot])
            self.mallets[side] = [slot, "raised"]
            self.xdotool("windowfocus", "--sync", self.window)
            pressed = time.time()
            self.xdotool("keydown" if hold else "key", key)
            seen = None
            while time.time() - pressed < 1.0:
                state = self.shot()
                if state["score"] is not None and state["score"] != before["score"]:
                    seen = state
                    break
            if seen is None:  # the target jumped before the key: no point
                if hold:
                    self.xdotool("keyup", key)
                time.sleep(0.2)
                continue
            expected = expect(slot, "striking", [slot, "hit"])
            if seen["score"] != self.points + 1:  # a strike is one point
                expected["score"] = self.points + 1
                self.record(name, seen, expected)
                return
            self.points += 1
            expected = expect(slot, "striking", [slot, "hit"])
            if not matches(seen, expected):  # over before a shot caught it, or the target jumped away at once
                self.unseen += 1
                if hold:
                    self.xdotool("keyup", key)
                time.sleep(STRIKE_SHOWN_S + 0.2)
                continue
            self.record(name, seen, expected)
            after = expect(slot, "raised", ("any", "normal"))
            if hold:
                time.sleep(max(0.0, pressed + HOLD_S - time.time()))
                held = self.shot()
                self.xdotool("keyup", key)
                self.record(name + ", still held", held, after)
            else:
                self.record(name + ", after 300 ms", self.settle(after), after)
            return
        self.record(name, self.shot(), {side + "_mallet": ["a strike shown within %d tries" % TRIES]})

    def play(self):
        first = self.shot()
        self.points = first["score"] if first["score"] is not None else 0
        # Targets come with the first 800 ms tick, which a slow start may have passed.
        opening = {"left_mallet": [0, "raised"], "right_mallet": [0, "raised"], "score": 0, "last_key": 0}
        self.record("first frame", first, opening)
        self.settle(self.expect([0, "raised"], [0, "raised"], key=0))
        left, right = [0, "raised"], [0, "raised"]
        for key in "QAZRFV":
            if key in "QAZ":
                left = ["QAZ".index(key), "raised"]
            else:
                right = ["RFV".index(key), "raised"]
            self.keys(key.lower())
            expected = self.expect(left, right, key=ord(key))
            self.record(key, self.settle(expected), expected)
        self.mallets = {"left": left, "right": right}
        self.strike("strike", hold=False)
        self.strike("held strike", hold=True)
        # The other strike column's keys, on the right: a key that stopped striking shows here.
        self.strike("strike right C", hold=False, side="right", key="c")
        self.strike("strike right E", hold=False, side="right", key="e")
        return self.steps


def matches(state, expected):
    """Whether a state shows what is expected. "any" stands for a target's slot: targets
    jump at random, so only that one stands and in which form is known."""
    for key, want in expected.items():
        if key.endswith("_target"):
            side = key[:-len("_target")]
            shown = state.get(side + "_targets", [])
            if want[0] == "none":
                if shown:
                    return False
            elif want[0] == "any":
                if len(shown) != 1 or shown[0][1] != want[1]:
                    return False
            elif shown != [want]:
                return False
        elif state.get(key) != want:
            return False
    return True


def describe(state):
    def mallet(m):
        return "%s at %s" % (m[1], m[0]) if isinstance(m, list) and len(m) == 2 else str(m)

    def targets(key):
        if key in state:
            return ", ".join("%s at %s" % (kind, slot) for slot, kind in state[key]) or "none"
        want = state.get(key[:-1])
        return "none" if want and want[0] == "none" else "%s at %s" % (want[1], want[0]) if want else "?"
    return "left %s, right %s; targets left %s, right %s; score %s, last key %s" % (
        mallet(state.get("left_mallet")), mallet(state.get("right_mallet")), targets("left_targets"),
        targets("right_targets"), state.get("score"), state.get("last_key"))


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    display, window, overlay_text, out = argv[1:]
    steps = Player(display, window, read_overlay_text(overlay_text)).play()
    with open(out, "w") as f:
        json.dump(steps, f, indent=1)
    return 0 if all(s["ok"] for s in steps) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
