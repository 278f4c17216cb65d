#!/usr/bin/env python3
"""rumble_test.py - the web build's force-feedback test in headless Chromium: a stand-in gamepad's vibrationActuator records what F3 plays."""
import json
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from browser_test import PAD_STAND_IN, PADS, Page  # noqa: E402

ROW_TEXT = os.environ.get("KORVANE_ROW_TEXT", os.path.join(HERE, "..", "..", "build", "tests", "e2e", "row_text"))
FORCE_Y = 388  # the page's force-feedback line (display/device_list.h)
F_KEYS = {"F1": ("F1", "F1", 112), "F3": ("F3", "F3", 114)}

# A vibrationActuator that keeps every call: [effect, duration, strong, weak], or ["reset"].
ACTUATOR = """
window.korvaneEffects = [];
window.korvaneActuator = {
  type: 'dual-rumble', effects: ['dual-rumble'],
  playEffect: function(type, p) {
    window.korvaneEffects.push([type, p.duration, p.strongMagnitude, p.weakMagnitude]);
    return Promise.resolve('complete');
  },
  reset: function() { window.korvaneEffects.push(['reset']); return Promise.resolve('complete'); }
};
"""


def plug(actuator):
    pad = PADS["standard"]
    return PAD_STAND_IN + ACTUATOR + (
        "var p = korvaneMakePad(%r, %r, %d, %d); %s korvanePlug(p, false);" %
        (pad["id"], pad["mapping"], pad["axes"], pad["buttons"], "p.vibrationActuator = korvaneActuator;" if actuator
         else ""))


class ForceFeedbackPage(Page):
    pad_at_start = True

    def key(self, name):
        self.browser.key(*F_KEYS[name])


class PlayedWithActuator(ForceFeedbackPage):
    before = plug(True)

    def test_f3_plays_the_test_on_the_vibration_actuator(self):
        self.key("F1")
        self.shot_after_frames(3)
        self.key("F3")
        deadline = time.time() + 10
        while time.time() < deadline:
            effects = self.browser.evaluate("JSON.stringify(korvaneEffects)")
            if effects and effects.endswith('["reset"]]') and effects.count("dual-rumble") >= 12:
                break
            time.sleep(0.2)
        effects = json.loads(self.browser.evaluate("JSON.stringify(korvaneEffects)"))
        played = [e for e in effects if e[0] == "dual-rumble"]
        self.assertGreaterEqual(len(played), 12, effects)
        # Half and full constant force on both motors for 500 ms, then the sine's half periods taking turns.
        self.assertEqual([e[1] for e in played[:2]], [500, 500], effects)
        self.assertAlmostEqual(played[0][2], 0.5, places=3)
        self.assertAlmostEqual(played[0][3], 0.5, places=3)
        self.assertEqual(played[1][2:], [1, 1], effects)
        sine = played[2:]
        self.assertEqual({(e[2], e[3]) for e in sine}, {(1, 0), (0, 1)}, effects)
        self.assertTrue(all(a[2:] != b[2:] for a, b in zip(sine, sine[1:])), effects)
        self.assertEqual(effects[-1], ["reset"], effects)


class WithoutActuator(ForceFeedbackPage):
    before = plug(False)

    @unittest.skipUnless(os.path.exists(ROW_TEXT), "needs row_text (./test.sh builds it)")
    def test_f3_says_there_is_no_force_feedback(self):
        self.key("F1")
        self.shot_after_frames(3)
        self.key("F3")
        text = "F3 force-feedback test: constant force, half magnitude, 500 ms: no force feedback on this controller"
        drawn = subprocess.run([ROW_TEXT], input=text + "\n", capture_output=True, text=True, timeout=60,
                               env=dict(os.environ, SDL_VIDEODRIVER="dummy")).stdout.split()
        self.assertEqual(len(drawn), 640 * 15, "row_text drew nothing")
        deadline = time.time() + 5
        differ = None
        while time.time() < deadline and differ != 0:
            shot = self.shot_after_frames(2)
            differ = sum(1 for i, p in enumerate(drawn) if shot.at(i % 640, FORCE_Y + i // 640) != tuple(bytes.fromhex(p)))
        self.assertEqual(differ, 0, "%d pixels differ from '%s'" % (differ, text))
        self.assertEqual(self.browser.evaluate("korvaneEffects.length"), 0)


if __name__ == "__main__":
    unittest.main()
