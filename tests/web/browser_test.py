#!/usr/bin/env python3
"""browser_test.py - the web build in headless Chromium: screenshots read back, keys and a stand-in gamepad sent in."""
import os
import subprocess
import sys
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
PAD_STAND_IN = """
(function() {
  window.korvanePads = [null, null, null, null];
  Object.defineProperty(Navigator.prototype, 'getGamepads',
                        {configurable: true, value: function() { return window.korvanePads.slice(); }});
  window.korvaneMakePad = function(id, mapping, axes, buttons) {
    var list = [];
    for (var i = 0; i < buttons; ++i) list.push({pressed: false, touched: false, value: 0});
    var axisValues = [];
    for (var a = 0; a < axes; ++a) axisValues.push(0);
    return {id: id, index: 0, connected: true, mapping: mapping, timestamp: 0, axes: axisValues, buttons: list};
  };
  window.korvanePlug = function(pad, announce) {
    window.korvanePads[pad.index] = pad;
    if (announce) { var e = new Event('gamepadconnected'); e.gamepad = pad; window.dispatchEvent(e); }
  };
  window.korvaneUnplug = function(index) {
    var pad = window.korvanePads[index];
    window.korvanePads[index] = null;
    pad.connected = false;
    var e = new Event('gamepaddisconnected'); e.gamepad = pad; window.dispatchEvent(e);
  };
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
        # Left out: the frame-rate row (it measures its own run), the page's status line, and the
        # target slots (a target may have come by the time either shot was taken).
        w, h = sprite_size("target_normal")
        boxes = [(x, y, x + w, y + h) for x, y in LEFT_SLOTS + RIGHT_SLOTS]

        def compared(px, py):
            return py >= 20 and not (px >= 420 and py < 30) and not any(
                x0 <= px < x1 and y0 <= py < y1 for x0, y0, x1, y1 in boxes)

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


class PlainJoystick(Gamepad):
    kind = "plain"

    def test_stick_zones_and_held_button(self):
        self.check_stick_moves_mallet_and_held_button_scores()


if __name__ == "__main__":
    unittest.main()
