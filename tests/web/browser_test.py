#!/usr/bin/env python3
"""browser_test.py - the web build in headless Chromium: screenshots read back, keys and a stand-in gamepad sent in."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from browser import Browser, Server  # noqa: E402
from sprites import LAYOUT, LEFT_SLOTS, RIGHT_SLOTS, WHITE, read_bmp, share_shown, sprite_size  # noqa: E402
from xvfb import Xvfb  # noqa: E402

PAGE_DIR = os.environ.get("KORVANE_WEB_BUILD", os.path.join(HERE, "..", "..", "build-web"))
NATIVE_BINARY = os.environ.get("KORVANE_BINARY", os.path.join(HERE, "..", "..", "build", "korvane"))
RESOURCES = os.path.join(HERE, "..", "..", "resources")
SPRITES = {name: read_bmp(os.path.join(RESOURCES, name + ".bmp")) for name in
           ["left_mallet_raised", "left_mallet_striking", "right_mallet_raised", "target_normal"]}
BLACK = (0, 0, 0)
KEYS = {"q": ("KeyQ", 81), "a": ("KeyA", 65), "z": ("KeyZ", 90), "w": ("KeyW", 87), "Escape": ("Escape", 27),
        "Shift": ("ShiftLeft", 16)}
RUNNING = "document.body.dataset.state === 'running' && (Module.korvaneFrames || 0) >= 3"

# navigator.getGamepads() answers from window.korvanePads, which the test
# changes through the page; gamepadconnected/disconnected are sent with them.
# Pads plugged in stay plugged in across a reload of the page (sessionStorage),
# as a real pad does.
PAD_STAND_IN = """
(function() {
  window.korvanePads = [null, null, null, null];
  // korvanePadsThrow, when set, is the name of the DOMException getGamepads() throws.
  window.korvanePadsThrow = '';
  window.korvanePadReads = 0;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {configurable: true, value: function() {
    window.korvanePadReads++;
    if (window.korvanePadsThrow) throw new DOMException('the stand-in fails', window.korvanePadsThrow);
    return window.korvanePads.slice();
  }});
  window.korvaneMakePad = function(id, mapping, axes, buttons) {
    var list = [];
    for (var i = 0; i < buttons; ++i) list.push({pressed: false, touched: false, value: 0});
    var axisValues = [];
    for (var a = 0; a < axes; ++a) axisValues.push(0);
    return {id: id, index: 0, connected: true, mapping: mapping, timestamp: 0, axes: axisValues, buttons: list};
  };
  // As a browser, which polls its pads only while a page listens for them, the stand-in tells of a
  // pad that wakes only while the page has a gamepadconnected listener, else once it adds one.
  var listeners = new Set(), woken = [];
  var add = window.addEventListener, remove = window.removeEventListener;
  window.korvanePadListened = function() { return listeners.size > 0; };
  function tell() {
    while (listeners.size && woken.length) {
      var e = new Event('gamepadconnected'); e.gamepad = woken.shift(); window.dispatchEvent(e);
    }
  }
  window.addEventListener = function(type, f) {
    if (type === 'gamepadconnected') { listeners.add(f); setTimeout(tell, 0); }
    return add.apply(this, arguments);
  };
  window.removeEventListener = function(type, f) {
    if (type === 'gamepadconnected') listeners.delete(f);
    return remove.apply(this, arguments);
  };
  window.korvanePlug = function(pad, announce) {
    window.korvanePads[pad.index] = pad;
    try { sessionStorage.setItem('korvane-stand-in', JSON.stringify(pad)); } catch (e) {}
    if (announce) { woken.push(pad); tell(); }
  };
  window.korvaneUnplug = function(index) {
    var pad = window.korvanePads[index];
    window.korvanePads[index] = null;
    try { sessionStorage.removeItem('korvane-stand-in'); } catch (e) {}
    pad.connected = false;
    var e = new Event('gamepaddisconnected'); e.gamepad = pad; window.dispatchEvent(e);
  };
  try {
    var kept = JSON.parse(sessionStorage.getItem('korvane-stand-in') || 'null');
    if (kept) window.korvanePads[kept.index] = kept;
  } catch (e) {}
})();
"""
NO_GAMEPAD_API = "Object.defineProperty(Navigator.prototype, 'getGamepads', {configurable: true, value: undefined});"
NO_FULL_SCREEN = ("Element.prototype.requestFullscreen = function() {"
                  " return Promise.reject(new TypeError('refused')); };")

# How the two kinds of pad carry the left stick's Y and the left strike:
# the standard layout's axis 1 and south button, a plain joystick's axis 1
# and button 1 (DirectInput's button 1, as natively).
PADS = {
    "standard": {"id": "Korvane Test Pad (STANDARD GAMEPAD Vendor: 4b56 Product: 0001)", "mapping": "standard",
                 "axes": 4, "buttons": 17, "left_y": 1, "strike": 0},
    "plain": {"id": "Korvane Flight Stick (Vendor: 4b56 Product: 0002)", "mapping": "",
              "axes": 6, "buttons": 12, "left_y": 1, "strike": 1},
}
# Stick values (down positive) that put the left mallet at each slot.
ZONE_STICK = [0.0, 0.4, 0.7]


def left_mallet(slot, striking=False):
    """Where the game draws the left mallet at this slot (app/layout.h); the right one mirrors its x offset."""
    x, y = LEFT_SLOTS[slot]
    if striking:
        return x - LAYOUT["MALLET_STRIKING_DX"], y + LAYOUT["MALLET_STRIKING_DY"]
    return x - LAYOUT["MALLET_RAISED_DX"], y + LAYOUT["MALLET_RAISED_DY"]


def sprite_shown(shot, name, x, y, scale=1, left=0, top=0):
    """The share of a sprite's non-white pixels that the shot shows at (x, y) of the game's picture."""
    return share_shown(lambda px, py: shot.at(left + px * scale, top + py * scale), SPRITES[name], x, y)


def red_pixels(shot):
    return sorted((x, y) for y in range(LAYOUT["SCORE_Y"], LAYOUT["SCORE_Y"] + 75) for x in range(0, 640) if shot.at(x, y) == (255, 0, 0))


def target_slot(shot, slots):
    shown = [sprite_shown(shot, "target_normal", x, y) for x, y in slots]
    best = max(range(3), key=lambda i: shown[i])
    return best if shown[best] > 0.5 else None


class Page(unittest.TestCase):
    """One browser and one game per test."""
    width, height, scale = 640, 480, 1
    before = ""
    pad_at_start = False  # a pad the browser knows: the game starts at once, without a key

    @classmethod
    def setUpClass(cls):
        cls.server = Server(PAGE_DIR)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.browser = Browser(self.width, self.height, scale=self.scale)
        if self.before:
            self.browser.before_scripts(self.before)
        self.browser.open(self.server.base + "korvane.html")
        if not self.pad_at_start:
            self.browser.wait_for("document.body.dataset.state === 'waiting'")
            self.press("Shift")
        self.browser.wait_for(RUNNING)

    def tearDown(self):
        self.browser.close()

    def press(self, *names):
        for name in names:
            code, vk = KEYS[name]
            self.browser.key(code, name, vk)

    def shot_after_frames(self, frames=3):
        """A screenshot once the game has presented a few more frames."""
        count = self.browser.evaluate("Module.korvaneFrames")
        self.browser.wait_for("Module.korvaneFrames >= %d" % (count + frames))
        return self.browser.screenshot()


class FirstFrame(Page):
    def test_sprites_text_and_score_where_the_game_puts_them(self):
        s = self.shot_after_frames()
        self.assertGreater(sprite_shown(s, "left_mallet_raised", *left_mallet(0)), 0.95)
        self.assertGreater(sprite_shown(s, "right_mallet_raised", RIGHT_SLOTS[0][0] + LAYOUT["MALLET_RAISED_DX"],
                                        RIGHT_SLOTS[0][1] + LAYOUT["MALLET_RAISED_DY"]), 0.95)
        for corner in [(0, 479), (639, 479), (600, 400)]:
            self.assertEqual(s.at(*corner), WHITE)
        overlay = sum(1 for y in range(5, 153) for x in range(5, 150) if s.at(x, y) != WHITE)
        self.assertGreater(overlay, 200, "the overlay's rows of text")
        red = red_pixels(s)
        self.assertTrue(red, "the score")
        self.assertGreaterEqual(min(x for x, _ in red), LAYOUT["SCORE_X"])
        self.assertLess(max(x for x, _ in red), LAYOUT["SCORE_X"] + 40)  # one digit

    def test_targets_come_at_the_first_jump(self):
        deadline = time.time() + 5
        while time.time() < deadline:
            s = self.browser.screenshot()
            if target_slot(s, LEFT_SLOTS) is not None and target_slot(s, RIGHT_SLOTS) is not None:
                return
            time.sleep(0.1)
        self.fail("no target on each side within 5 s (they jump every 800 ms)")


class SameFrameAsNative(Page):
    """The same game code, layer and text path: the page's first frame is the native program's."""

    def native_first_frame(self):
        with Xvfb("640x480x24") as x:
            game = subprocess.Popen([NATIVE_BINARY], env=x.env(), stderr=subprocess.DEVNULL)
            try:
                self.assertTrue(x.wait_for_window(process=game), "the native game's window never showed")
                # The page was started with Shift, which reaches the game: its last-key row reads 16.
                subprocess.run(["xdotool", "key", "shift"], env=x.env(), check=True)
                time.sleep(0.2)
                _, _, raw = x.screenshot()
            finally:
                game.kill()
                game.wait()
        return lambda px, py: tuple(raw[(py * 640 + px) * 3:(py * 640 + px) * 3 + 3])

    @unittest.skipUnless(os.path.exists(NATIVE_BINARY), "no native build at " + NATIVE_BINARY)
    def test_first_frame_matches_the_native_program(self):
        web = self.shot_after_frames()
        native = self.native_first_frame()
        # Left out: the frame-rate row (it measures its own run), the page's status bar over the
        # picture, and the target slots (a target may have come by the time either shot was taken).
        w, h = sprite_size("target_normal")
        boxes = [(x, y, x + w, y + h) for x, y in LEFT_SLOTS + RIGHT_SLOTS]
        bar = self.browser.evaluate("(() => { const r = document.getElementById('bar').getBoundingClientRect();"
                                    " return [r.left, r.top, r.right, r.bottom]; })()")
        boxes.append((int(bar[0]), int(bar[1]), int(bar[2]) + 1, int(bar[3]) + 1))

        def compared(px, py):
            return py >= 20 and not any(x0 <= px < x1 and y0 <= py < y1 for x0, y0, x1, y1 in boxes)

        differing = [(px, py, native(px, py), web.at(px, py)) for py in range(480) for px in range(640)
                     if compared(px, py) and native(px, py) != web.at(px, py)]
        text = [d for d in differing if d[0] < 150 and d[1] < 153]
        self.assertEqual(text, [], "the overlay's text is the native one, pixel for pixel")
        # FreeType's arithmetic on a 32-bit target may round a large glyph's edge coverage one
        # level apart; nothing else may differ.
        beyond = [d for d in differing if max(abs(a - b) for a, b in zip(d[2], d[3])) > 1]
        self.assertEqual(beyond, [], "pixels differing by more than one level")
        self.assertLess(len(differing), 100, differing[:10])


class Scaled(Page):
    """A larger window: the picture enlarged by the largest whole factor, centred, black around it."""
    width, height = 1400, 1000  # factor 2: 1280 x 960 at (60, 20)

    def test_whole_factor_with_black_borders(self):
        s = self.shot_after_frames()
        left, top = (1400 - 1280) // 2, (1000 - 960) // 2
        for x, y in [(5, 500), (1394, 500), (700, 3), (700, 996), (left - 1, top + 100), (left + 1280, top + 100)]:
            self.assertEqual(s.at(x, y), BLACK, (x, y))
        for x, y in [(left, top + 479 * 2), (left + 1279, top + 959)]:
            self.assertEqual(s.at(x, y), WHITE, (x, y))
        self.assertGreater(sprite_shown(s, "left_mallet_raised", *left_mallet(0),
                                        scale=2, left=left, top=top), 0.95)
        # Each picture pixel is a whole 2 x 2 square.
        w, h, rows = SPRITES["left_mallet_raised"]
        x0, y0 = left_mallet(0)
        for r in range(0, h, 7):
            for c in range(0, w, 5):
                square = {s.at(left + (x0 + c) * 2 + dx, top + (y0 + r) * 2 + dy) for dx in (0, 1) for dy in (0, 1)}
                self.assertEqual(len(square), 1, (c, r))


class ScaledOnAHighDensityScreen(Scaled):
    """The factor counts device pixels: 700 x 500 CSS pixels at 2 device pixels each are 1400 x 1000."""
    width, height, scale = 700, 500, 2


class Keyboard(Page):
    def test_q_a_z_place_the_left_mallet(self):
        for key, slot in [("z", 2), ("a", 1), ("q", 0)]:
            self.press(key)
            s = self.shot_after_frames()
            self.assertGreater(sprite_shown(s, "left_mallet_raised", *left_mallet(slot)), 0.95, key)

    def test_a_strike_on_the_target_scores(self):
        for _ in range(10):
            shot = self.shot_after_frames(1)
            before, slot = red_pixels(shot), target_slot(shot, LEFT_SLOTS)
            if slot is None:
                time.sleep(0.2)
                continue
            self.press("qaz"[slot], "w")
            time.sleep(0.1)  # a few frames: the strike shows for 300 ms from the key
            after = self.browser.screenshot()
            if red_pixels(after) != before:
                self.assertGreater(sprite_shown(after, "left_mallet_striking", *left_mallet(slot, True)), 0.5)
                return
            time.sleep(0.5)  # the target jumped in between: let a late strike end, then try again
        self.fail("no point scored")

    def test_escape_ends_the_game_and_the_page_says_so(self):
        self.press("Escape")
        self.browser.wait_for("document.body.dataset.state === 'ended'")
        self.assertIn("ended", self.browser.evaluate("document.getElementById('status').textContent"))
        self.assertIn("exit code 0", self.browser.evaluate("document.getElementById('status').textContent"))
        self.assertFalse(self.browser.evaluate("document.body.classList.contains('quiet')"), "the line is shown")
        self.assertIn("Reload the page to play again",
                      self.browser.evaluate("document.getElementById('status').textContent"))
        self.assertEqual(self.browser.evaluate("getComputedStyle(document.getElementById('fullscreen')).display"),
                         "none")
        frames = self.browser.evaluate("Module.korvaneFrames")
        time.sleep(0.3)
        self.assertEqual(self.browser.evaluate("Module.korvaneFrames"), frames, "no frame after the end")


class FullScreen(Page):
    def test_the_button_asks_for_full_screen_and_the_game_goes_on(self):
        x, y = self.browser.evaluate("(function() { var r = document.getElementById('fullscreen')"
                                     ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):  # a real click: browsers want one for full screen
            self.browser.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
        self.browser.wait_for("document.fullscreenElement === document.documentElement")
        self.browser.wait_for("getComputedStyle(document.getElementById('bar')).display === 'none'")
        self.press("z")
        s = self.shot_after_frames()
        self.assertGreater(sprite_shown(s, "left_mallet_raised", *left_mallet(2)), 0.95)


class WithoutGamepadApiOrFullScreen(Page):
    before = NO_GAMEPAD_API + NO_FULL_SCREEN

    def test_keyboard_still_plays_and_full_screen_refusal_is_shown(self):
        self.browser.evaluate("document.getElementById('fullscreen').click()")
        self.browser.wait_for("document.getElementById('status').textContent.indexOf('refused') >= 0")
        self.press("z")
        s = self.shot_after_frames()
        self.assertGreater(sprite_shown(s, "left_mallet_raised", *left_mallet(2)), 0.95)


class Gamepad(Page):
    kind = None
    pad_at_start = True

    def setUp(self):
        # The pad is there before the game starts, as a pad plugged in before the page is opened.
        self.before = PAD_STAND_IN + "korvanePlug(korvaneMakePad(%r, %r, %d, %d), false);" % (
            PADS[self.kind]["id"], PADS[self.kind]["mapping"], PADS[self.kind]["axes"], PADS[self.kind]["buttons"])
        super().setUp()

    def set_stick(self, value):
        self.browser.evaluate("korvanePads[0].axes[%d] = %r" % (PADS[self.kind]["left_y"], value))

    def set_strike(self, down):
        self.browser.evaluate("korvanePads[0].buttons[%d].pressed = %s; korvanePads[0].buttons[%d].value = %d" % (
            PADS[self.kind]["strike"], "true" if down else "false", PADS[self.kind]["strike"], 1 if down else 0))

    def check_stick_moves_mallet_and_held_button_scores(self):
        for slot in [2, 1, 0]:
            self.set_stick(ZONE_STICK[slot])
            s = self.shot_after_frames(4)
            self.assertGreater(sprite_shown(s, "left_mallet_raised", *left_mallet(slot)), 0.95, "slot %d" % slot)
        before = red_pixels(self.browser.screenshot())
        for _ in range(10):
            slot = target_slot(self.browser.screenshot(), LEFT_SLOTS)
            if slot is None:
                time.sleep(0.2)
                continue
            self.set_stick(ZONE_STICK[slot])
            self.set_strike(True)
            after = self.shot_after_frames(4)
            self.set_strike(False)
            if red_pixels(after) != before:
                return
            time.sleep(0.3)
        self.fail("a held button on the target's slot never scored")


class PadPressedAfterThePageOpened(Page):
    """Browsers show a pad only after one of its buttons is pressed on the page: that press starts the game."""
    before = PAD_STAND_IN
    pad_at_start = True  # nothing but the pad starts it

    def setUp(self):
        self.browser = Browser(self.width, self.height)
        self.browser.before_scripts(self.before)
        self.browser.open(self.server.base + "korvane.html")
        self.browser.wait_for("document.body.dataset.state === 'waiting'")

    def test_the_game_waits_and_the_first_pad_button_starts_it_with_that_pad(self):
        time.sleep(0.5)
        self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "waiting")
        self.assertFalse(self.browser.evaluate("Module.korvaneFrames"), "no frame before the start")
        pad = PADS["standard"]
        self.browser.evaluate("var p = korvaneMakePad(%r, %r, %d, %d); p.buttons[0].pressed = true;"
                              "korvanePlug(p, true)" % (pad["id"], pad["mapping"], pad["axes"], pad["buttons"]))
        self.browser.wait_for(RUNNING)
        self.browser.evaluate("korvanePads[0].buttons[0].pressed = false; korvanePads[0].axes[1] = %r" % ZONE_STICK[2])
        s = self.shot_after_frames(4)
        self.assertGreater(sprite_shown(s, "left_mallet_raised", *left_mallet(2)), 0.95)


class StandardGamepad(Gamepad):
    kind = "standard"

    def test_stick_zones_and_held_button(self):
        self.check_stick_moves_mallet_and_held_button_scores()

    def test_unplugged_pad_stops_and_the_same_pad_comes_back(self):
        self.set_stick(ZONE_STICK[2])
        s = self.shot_after_frames(4)
        self.assertGreater(sprite_shown(s, "left_mallet_raised", *left_mallet(2)), 0.95)
        self.browser.evaluate("window.korvaneSaved = korvanePads[0]; korvaneUnplug(0)")
        self.browser.evaluate("korvaneSaved.axes[1] = %r" % ZONE_STICK[0])
        s = self.shot_after_frames(4)
        self.assertGreater(sprite_shown(s, "left_mallet_raised", *left_mallet(2)), 0.95,
                           "an unplugged pad moves nothing")
        self.browser.evaluate("korvaneSaved.connected = true; korvanePlug(korvaneSaved, true)")
        s = self.shot_after_frames(4)
        self.assertGreater(sprite_shown(s, "left_mallet_raised", *left_mallet(0)), 0.95,
                           "the pad plugged back in is read again")


    def test_the_pad_is_read_on_the_frames_wake_ups(self):
        # The game's 10 ms poll waits for the frame's wake-up: about one read of the
        # pads and one wait handed to the browser a frame, not a wake-up for each poll.
        counts = "[window.korvanePadReads, Module.korvaneYields, Module._KorvanePresentCount()]"
        before = self.browser.evaluate(counts)
        time.sleep(2)
        reads, waits, frames = (a - b for a, b in zip(self.browser.evaluate(counts), before))
        self.assertGreater(frames, 30)
        self.assertGreater(reads / frames, 0.8, "the pad is still read every frame")
        self.assertLess(reads / frames, 1.2, "reads between frames")
        self.assertLess(waits / frames, 1.2, "wake-ups between frames")


class PlainJoystick(Gamepad):
    kind = "plain"

    def test_stick_zones_and_held_button(self):
        self.check_stick_moves_mallet_and_held_button_scores()



# The overlay's rows, top to bottom, where the game draws them (app/layout.h):
# the rate, left X/Y, right X/Y, left state, right state, the four buttons,
# the last key. Read back left of the mallets' and targets' top slots.
ROW_Y = [LAYOUT["ROW_%s_Y" % name] for name in ("RATE", "LEFT_RAW", "RIGHT_RAW", "LEFT_STATE", "RIGHT_STATE",
                                                  "LEFT_BUTTON", "RIGHT_BUTTON", "SELECT_BUTTON", "START_BUTTON",
                                                  "LAST_KEY")]
ROW_X_END = min(left_mallet(slot)[0] for slot in range(3))
ROW_HEIGHT = LAYOUT["OVERLAY_ROW_STEP"]
LEFT_XY, RIGHT_XY, LEFT_STATE, RIGHT_STATE, LEFT_BUTTON, RIGHT_BUTTON, SELECT_BUTTON, START_BUTTON, LAST_KEY = \
    range(1, 10)
STICK_ROWS = [LEFT_XY, RIGHT_XY, LEFT_STATE, RIGHT_STATE]
BUTTON_ROWS = [LEFT_BUTTON, RIGHT_BUTTON, SELECT_BUTTON, START_BUTTON]
# The buttons behind the four button rows: DirectInput's 1, 2, 8 and 9, which
# a plain joystick gives by index and the standard layout from south, east,
# back and start.
ROW_BUTTONS = {"": [1, 2, 8, 9], "standard": [0, 1, 8, 9]}


def row_pixels(shot, row):
    y0 = ROW_Y[row]
    return tuple(shot.at(x, y) for y in range(y0, y0 + ROW_HEIGHT) for x in range(0, ROW_X_END))


def wait_frames(browser, frames):
    count = browser.evaluate("Module.korvaneFrames || 0")
    browser.wait_for("Module.korvaneFrames >= %d" % (count + frames))


def shot_after(browser, frames=4):
    wait_frames(browser, frames)
    return browser.screenshot()


def left_mallet_at(shot, slot):
    return sprite_shown(shot, "left_mallet_raised", *left_mallet(slot)) > 0.95


def right_mallet_at(shot, slot):
    x, y = RIGHT_SLOTS[slot]
    return sprite_shown(shot, "right_mallet_raised", x + LAYOUT["MALLET_RAISED_DX"],
                        y + LAYOUT["MALLET_RAISED_DY"]) > 0.95


def plug_js(kind_id, mapping, axes, buttons, announce=False):
    return "korvanePlug(korvaneMakePad(%r, %r, %d, %d), %s);" % (kind_id, mapping, axes, buttons,
                                                                 "true" if announce else "false")


def press_js(buttons, down=True):
    return ";".join("korvanePads[0].buttons[%d].pressed = %s; korvanePads[0].buttons[%d].value = %d" % (
        b, "true" if down else "false", b, 1 if down else 0) for b in buttons)


_REFERENCE = {}


def reference_rows(server):
    """The rows of a common standard pad at rest and with the four buttons down, drawn by this build:
    what a page whose pad reads the same must show, pixel for pixel."""
    if not _REFERENCE:
        browser = Browser()
        try:
            pad = PADS["standard"]
            browser.before_scripts(PAD_STAND_IN + plug_js(pad["id"], "standard", pad["axes"], pad["buttons"]))
            browser.open(server.base + "korvane.html")
            browser.wait_for(RUNNING)
            rest = shot_after(browser)
            browser.evaluate(press_js(ROW_BUTTONS["standard"]))
            pressed = shot_after(browser)
            _REFERENCE["rest"] = [row_pixels(rest, r) for r in range(len(ROW_Y))]
            _REFERENCE["pressed"] = [row_pixels(pressed, r) for r in range(len(ROW_Y))]
        finally:
            browser.close()
        assert _REFERENCE["rest"][LEFT_BUTTON] != _REFERENCE["pressed"][LEFT_BUTTON], "the rows read the buttons"
    return _REFERENCE


def state_and_status(browser):
    return browser.evaluate("[document.body.dataset.state, document.getElementById('status').textContent]")


def page_without(folder, missing):
    """A copy of the page's folder (links) without one of its files."""
    copy = tempfile.mkdtemp(prefix="korvane-page-")
    for name in os.listdir(folder):
        if name != missing and not os.path.isdir(os.path.join(folder, name)):
            os.symlink(os.path.abspath(os.path.join(folder, name)), os.path.join(copy, name))
    return copy


# Each hostile set-up: what the browser does (scripts before the page's, response headers, a file
# left out), how the game is started, and what the page must show then.
def check_keyboard_plays(test, browser, ref):
    test.assertEqual(state_and_status(browser)[0], "running")
    for key, slot in (("KeyZ", 2), ("KeyA", 1)):
        browser.key(key, key[-1].lower(), ord(key[-1]))
        test.assertTrue(left_mallet_at(shot_after(browser), slot), key)
    shot = browser.screenshot()
    for row in BUTTON_ROWS:
        test.assertEqual(row_pixels(shot, row), ref["rest"][row], "row %d" % row)


def check_pads_not_allowed(test, browser, ref):
    test.assertIn("not allowed", state_and_status(browser)[1])
    test.assertIn("not allowed", browser.evaluate("document.getElementById('pad-line').textContent"))
    check_keyboard_plays(test, browser, ref)


def check_pad_gone_while_reads_fail(test, browser, ref):
    stick = "korvanePads[0].axes[1] = %r"
    browser.evaluate(stick % ZONE_STICK[2])
    test.assertTrue(left_mallet_at(shot_after(browser), 2))
    browser.evaluate("korvanePadsThrow = 'InvalidStateError'; " + stick % ZONE_STICK[0])
    frames = browser.evaluate("Module.korvaneFrames")
    shot = shot_after(browser, 30)  # the targets jump, so frames go on being drawn
    test.assertGreaterEqual(browser.evaluate("Module.korvaneFrames"), frames + 30)
    test.assertEqual(state_and_status(browser)[0], "running")
    test.assertTrue(left_mallet_at(shot, 2), "a pad whose reads fail moves nothing")
    browser.evaluate("korvanePadsThrow = ''")
    test.assertTrue(left_mallet_at(shot_after(browser), 0), "read again once the browser answers")


def check_rows_read_the_record(kind, extra_buttons=(), sticks=True):
    """The frame drawn; the rows as a common pad's at rest (only the button rows for a pad without the
    sticks' axes); the four buttons pressed, with others beyond the record, read as the common pad's."""
    def check(test, browser, ref):
        shot = shot_after(browser)
        # The frame drawn: both mallets where they start (a stick at rest is up, no axes keep them).
        test.assertTrue(left_mallet_at(shot, 0), "the frame is drawn")
        test.assertTrue(right_mallet_at(shot, 0), "the frame is drawn")
        for row in (STICK_ROWS if sticks else []) + BUTTON_ROWS:
            test.assertEqual(row_pixels(shot, row), ref["rest"][row], "at rest, row %d" % row)
        if extra_buttons is None:
            return
        buttons = browser.evaluate("korvanePads[0].buttons.length")
        beyond = [b for b in extra_buttons if b < buttons]
        browser.evaluate(press_js(ROW_BUTTONS[kind] + beyond))
        shot = shot_after(browser)
        for row in BUTTON_ROWS:
            test.assertEqual(row_pixels(shot, row), ref["pressed"][row], "pressed, row %d" % row)
        for row in STICK_ROWS if sticks else []:
            test.assertEqual(row_pixels(shot, row), ref["rest"][row], "pressed, row %d" % row)
        browser.evaluate(press_js(ROW_BUTTONS[kind] + beyond, down=False))
        shot = shot_after(browser)
        for row in BUTTON_ROWS:
            test.assertEqual(row_pixels(shot, row), ref["rest"][row], "released, row %d" % row)
    return check


def check_failed_saying(*words):
    def check(test, browser, ref):
        browser.wait_for("document.body.dataset.state === 'failed'")
        status = state_and_status(browser)[1]
        for word in words:
            test.assertIn(word, status)
        test.assertFalse(browser.evaluate("getComputedStyle(document.getElementById('fullscreen')).display !== 'none'"))
    return check


def hostile_pad(kind, axes, buttons, values=""):
    return PAD_STAND_IN + plug_js(PADS["standard" if kind else "plain"]["id"], kind, axes, buttons) + values


# Values no pad should give: not a number, infinities, a pressed flag that is not a boolean.
ODD_VALUES = ("korvanePads[0].axes = [NaN, Infinity, -Infinity, NaN];"
              "korvanePads[0].buttons[6].value = NaN; korvanePads[0].buttons[7].value = Infinity;"
              "korvanePads[0].buttons[1].pressed = 'yes'; korvanePads[0].buttons[2] = null;")
ERROR_AFTER_FRAMES = """
(function() {
  var put = CanvasRenderingContext2D.prototype.putImageData, calls = 0;
  CanvasRenderingContext2D.prototype.putImageData = function() {
    if (++calls > 20) throw new Error('the canvas is lost');
    return put.apply(this, arguments);
  };
})();
"""

HOSTILE = [
    # name, scripts before the page's, response headers, file left out, started by, check
    ("pads forbidden by a permissions policy", "", {"Permissions-Policy": "gamepad=()"}, None, "key",
     check_pads_not_allowed),
    ("getGamepads() throws at the start", PAD_STAND_IN + "korvanePadsThrow = 'InvalidStateError';", {}, None, "key",
     check_keyboard_plays),
    ("getGamepads() throws during the game", hostile_pad("standard", 4, 17), {}, None, "pad",
     check_pad_gone_while_reads_fail),
    ("a pad with no buttons and no axes", hostile_pad("", 0, 0), {}, None, "pad",
     check_rows_read_the_record("", None, sticks=False)),
    ("a pad with 100 buttons", hostile_pad("", 6, 100), {}, None, "pad",
     check_rows_read_the_record("", [32, 63, 64, 99])),
    ("a standard pad with 300 buttons", hostile_pad("standard", 4, 300), {}, None, "pad",
     check_rows_read_the_record("standard", [17, 64, 299])),
    ("a pad with 1000 buttons", hostile_pad("", 6, 1000), {}, None, "pad",
     check_rows_read_the_record("", [64, 500, 999])),
    ("a pad with 400 axes", hostile_pad("", 400, 12, "for (var i = 4; i < 400; ++i) korvanePads[0].axes[i] = 1;"),
     {}, None, "pad", check_rows_read_the_record("", [])),
    ("a pad giving NaN and infinite values", hostile_pad("standard", 4, 17, ODD_VALUES), {}, None, "pad",
     check_rows_read_the_record("standard", None)),
    ("a missing .data file", "", {}, "korvane.data", None, check_failed_saying("korvane.data")),
    ("a browser without WebAssembly", "delete window.WebAssembly;", {}, None, None,
     check_failed_saying("WebAssembly")),
    ("a run-time error during the game", ERROR_AFTER_FRAMES, {}, None, "key", check_failed_saying("the canvas is lost")),
]


class HostileSetUps(unittest.TestCase):
    """Browsers that forbid, fail or exaggerate, and pages with a part missing: each says what it must."""

    def test_each_set_up_shows_what_it_must(self):
        folder_server = Server(PAGE_DIR)
        try:
            ref = reference_rows(folder_server)
            for name, before, headers, missing, start, check in HOSTILE:
                with self.subTest(name):
                    folder = page_without(PAGE_DIR, missing) if missing else PAGE_DIR
                    server = Server(folder, headers) if (headers or missing) else folder_server
                    browser = Browser()
                    try:
                        if before:
                            browser.before_scripts(before)
                        browser.open(server.base + "korvane.html")
                        if start == "key":
                            browser.wait_for("document.body.dataset.state === 'waiting'")
                            browser.key("ShiftLeft", "Shift", 16)
                        if start:
                            browser.wait_for(RUNNING)
                        check(self, browser, ref)
                    finally:
                        browser.close()
                        if server is not folder_server:
                            server.close()
                        if folder is not PAGE_DIR:
                            shutil.rmtree(folder, ignore_errors=True)
        finally:
            folder_server.close()


class PadConnectedAfterAStartWithout(Page):
    """Started from the keyboard, then a pad wakes: the game starts again with that pad and plays."""
    before = PAD_STAND_IN

    def test_the_page_listens_for_a_pad_only_part_of_the_time(self):
        seen = set()
        for _ in range(50):
            seen.add(self.browser.evaluate("korvanePadListened()"))
            time.sleep(0.1)
        self.assertEqual(seen, {True, False})

    def test_the_pad_plays(self):
        pad = PADS["standard"]
        # The page the pad wakes in is marked: the one that starts the game again with it is not.
        self.browser.evaluate("window.korvaneFirstPage = true")
        self.browser.evaluate(plug_js(pad["id"], "standard", pad["axes"], pad["buttons"], announce=True))
        # The page starts the game again (the page listens two seconds in four); the pad stays
        # plugged in across that.
        self.browser.wait_for("!window.korvaneFirstPage && " + RUNNING, timeout=15)
        for slot in (2, 1):
            self.browser.evaluate("korvanePads[0].axes[1] = %r" % ZONE_STICK[slot])
            self.assertTrue(left_mallet_at(shot_after(self.browser), slot), slot)


class IdenticalPads(Page):
    """Three pads of one model: the one the game reads goes, and the others, held down, are another
    player's; the first plugged back in is read again."""
    pad_at_start = True
    before = PAD_STAND_IN + "".join(
        "var p = korvaneMakePad(%r, 'standard', 4, 17); p.index = %d; korvanePlug(p, false);" % (
            PADS["standard"]["id"], i) for i in range(3))

    def test_the_others_never_move_a_mallet_and_the_first_comes_back(self):
        for i in (1, 2):
            self.browser.evaluate("korvanePads[%d].axes[1] = %r; korvanePads[%d].buttons[0].pressed = true" % (
                i, ZONE_STICK[2], i))
        self.assertTrue(left_mallet_at(shot_after(self.browser), 0), "the game reads the first pad, at rest")
        self.browser.evaluate("window.korvaneSaved = korvanePads[0]; korvaneUnplug(0)")
        shot = shot_after(self.browser, 10)
        self.assertTrue(left_mallet_at(shot, 0), "another player's pad moved the mallet")
        self.assertEqual(row_pixels(shot, LEFT_BUTTON), reference_rows(self.server)["rest"][LEFT_BUTTON])
        self.browser.evaluate("korvaneSaved.axes[1] = %r; korvaneSaved.connected = true; korvanePlug(korvaneSaved, true)"
                              % ZONE_STICK[1])
        self.assertTrue(left_mallet_at(shot_after(self.browser), 1), "the first pad plugged back in plays")


class StartingKey(Page):
    """The key that starts the game is the game's first key."""

    def setUp(self):
        self.browser = Browser(self.width, self.height)
        self.browser.open(self.server.base + "korvane.html")
        self.browser.wait_for("document.body.dataset.state === 'waiting'")
        self.press("z")
        self.browser.wait_for(RUNNING)

    def test_the_starting_key_moves_the_mallet_and_shows_in_the_last_key_row(self):
        first = shot_after(self.browser)
        self.assertTrue(left_mallet_at(first, 2), "Z put the left mallet at the bottom")
        self.press("q")
        self.assertNotEqual(row_pixels(shot_after(self.browser), LAST_KEY), row_pixels(first, LAST_KEY))
        self.press("z")
        self.assertEqual(row_pixels(shot_after(self.browser), LAST_KEY), row_pixels(first, LAST_KEY),
                         "the row read Z's code from the first frame on")


class KeysWhileLoading(Page):
    """A key pressed before the game's code has loaded starts it and reaches it."""

    def setUp(self):
        self.browser = Browser(self.width, self.height)
        self.browser.call("Fetch.enable", patterns=[{"urlPattern": "*korvane.wasm*", "requestStage": "Request"}])
        self.browser.open(self.server.base + "korvane.html")

    def paused_request(self):
        deadline = time.time() + 20
        while time.time() < deadline:
            for event in self.browser.events:
                if event.get("method") == "Fetch.requestPaused":
                    return event["params"]["requestId"]
            self.browser.evaluate("1")
            time.sleep(0.05)
        self.fail("the page never asked for korvane.wasm")

    def test_a_key_during_loading_starts_the_game_and_is_its_first(self):
        request = self.paused_request()
        self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "loading")
        self.assertIn("Loading", self.browser.evaluate("document.getElementById('status').textContent"))
        # A slow load shows the help while it waits (a quick one only once the game waits to start).
        self.browser.wait_for("getComputedStyle(document.getElementById('help')).display !== 'none'")
        self.press("z")
        self.browser.call("Fetch.continueRequest", requestId=request)
        self.browser.call("Fetch.disable")
        self.browser.wait_for(RUNNING)
        self.assertTrue(left_mallet_at(shot_after(self.browser), 2))


class ResolutionChange(Page):
    """Zoom or another screen changes only the device-pixel ratio: the picture re-fits to a whole factor."""
    width, height = 1000, 700  # factor 1 at one device pixel a CSS pixel, 2 at one and a half

    def test_a_new_ratio_without_a_resize_refits(self):
        self.assertEqual(self.browser.evaluate("document.getElementById('screen').getBoundingClientRect().width"), 640)
        self.browser.call("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                          deviceScaleFactor=1.5, mobile=False)
        self.browser.wait_for("window.devicePixelRatio === 1.5")
        width = self.browser.wait_for("(function() { var w = document.getElementById('screen')"
                                      ".getBoundingClientRect().width * devicePixelRatio;"
                                      " return Math.abs(w - 1280) < 0.5 && w; })()")
        self.assertAlmostEqual(width, 1280, delta=0.5)
        s = shot_after(self.browser)
        left = (s.width - 1280) // 2
        top = (s.height - 960) // 2
        w, h, _ = SPRITES["left_mallet_raised"]
        x0, y0 = left_mallet(0)
        self.assertGreater(sprite_shown(s, "left_mallet_raised", x0, y0, scale=2, left=left, top=top), 0.95)
        for r in range(0, h, 7):
            for c in range(0, w, 5):
                square = {s.at(left + (x0 + c) * 2 + dx, top + (y0 + r) * 2 + dy) for dx in (0, 1) for dy in (0, 1)}
                self.assertEqual(len(square), 1, (c, r))


def contrast(a, b):
    def luminance(rgb):
        channels = [c / 255.0 for c in rgb]
        channels = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
        return 0.2126 * channels[0] + 0.7152 * channels[1] + 0.0722 * channels[2]
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


class FirstVisit(unittest.TestCase):
    """What a first-time visitor sees before and while the game runs."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server(PAGE_DIR)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.browser = Browser()

    def tearDown(self):
        self.browser.close()

    def test_the_waiting_page_says_the_keys_and_how_to_wake_a_pad(self):
        self.browser.open(self.server.base + "korvane.html")
        self.browser.wait_for("document.body.dataset.state === 'waiting'")
        help_text = self.browser.evaluate("document.getElementById('help').innerText")
        for keys in ("Q A Z", "W, S or X", "R F V", "E, D or C", "F1", "Esc", "press one of its buttons"):
            self.assertIn(keys, help_text)
        self.assertTrue(self.browser.evaluate("document.getElementById('help').getBoundingClientRect().height > 0"))

    def test_a_normal_load_logs_no_error_and_has_the_games_icon(self):
        self.browser.call("Log.enable")
        self.browser.before_scripts(PAD_STAND_IN + plug_js(PADS["standard"]["id"], "standard", 4, 17))
        self.browser.open(self.server.base + "korvane.html")
        self.browser.wait_for(RUNNING)
        wait_frames(self.browser, 10)
        errors = [e for e in self.browser.events if
                  (e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] == "error") or
                  e["method"] == "Runtime.exceptionThrown" or
                  (e["method"] == "Runtime.consoleAPICalled" and e["params"]["type"] == "error")]
        self.assertEqual(errors, [])
        icon = self.browser.evaluate("fetch(document.querySelector('link[rel=icon]').href)"
                                     ".then(function(r) { return r.ok && r.arrayBuffer(); })"
                                     ".then(function(b) { return b && Array.from(new Uint8Array(b)); })")
        with open(os.path.join(HERE, "..", "..", "resources", "korvane.ico"), "rb") as f:
            self.assertEqual(bytes(icon), f.read())

    def test_the_status_line_is_readable_over_the_white_picture(self):
        self.browser.before_scripts(PAD_STAND_IN + plug_js(PADS["standard"]["id"], "standard", 4, 17))
        self.browser.open(self.server.base + "korvane.html")
        self.browser.wait_for(RUNNING)
        colour, background = self.browser.evaluate(
            "(function() { var s = getComputedStyle(document.getElementById('bar'));"
            " function rgba(t) { return t.match(/[\\d.]+/g).map(Number); }"
            " return [rgba(s.color), rgba(s.backgroundColor)]; })()")
        alpha = background[3] if len(background) > 3 else 1.0
        # The bar over the picture's white, the worst case.
        seen = [round(c * alpha + 255 * (1 - alpha)) for c in background[:3]]
        self.assertGreaterEqual(contrast(colour[:3], seen), 4.5)

    def test_without_javascript_the_page_says_it_needs_it(self):
        self.browser.call("Emulation.setScriptExecutionDisabled", value=True)
        self.browser.open(self.server.base + "korvane.html")
        deadline = time.time() + 10
        while "needs JavaScript" not in (self.browser.evaluate("document.body ? document.body.innerText : ''") or ""):
            self.assertLess(time.time(), deadline, "no noscript line")
            time.sleep(0.05)

if __name__ == "__main__":
    unittest.main()
