// web_script.cpp - the little JavaScript the back-end needs beyond Emscripten's HTML5 calls.
#include "web_script.h"

#include <emscripten.h>

// clang-format off
EM_ASYNC_JS(int, KorvaneYield, (double timeoutMs), {
  Module.korvaneYields = (Module.korvaneYields || 0) + 1;
  return await new Promise(function(resolve) {
    var frame = 0, timer = 0;
    function finish(byFrame) {
      // The first of frame, timer and KorvaneWake wins. Once a wait is over korvaneWake no longer
      // holds its finish, so a late caller can neither resolve it twice nor end the wait that
      // follows.
      if (Module.korvaneWake !== finish) return;
      Module.korvaneWake = null;
      cancelAnimationFrame(frame);
      clearTimeout(timer);
      // Only the animation frame passes true; the timer passes false and KorvaneWake nothing, so
      // both of those give 0.
      resolve(byFrame === true ? 1 : 0);
    }
    Module.korvaneWake = finish;
    frame = requestAnimationFrame(function() { finish(true); });
    // Rounded up so that the wait is not cut short: Present's 1000 / 60 + 1 = 17.67 ms becomes 18.
    // The timer also ends the wait in a hidden page, where browsers hold animation frames back.
    timer = setTimeout(function() { finish(false); }, Math.ceil(timeoutMs));
  });
});

// Does nothing when no wait is pending; a wake is not remembered for the next one.
EM_JS(void, KorvaneWake, (), {
  if (Module.korvaneWake) Module.korvaneWake();
});

// The view spans the whole picture in the program's memory, and putImageData's dirty rectangle
// limits the drawing to rows top up to, not including, bottom: 100 and 120 draw 20 rows. The view
// is made at each call because a growing memory replaces HEAPU8.buffer.
EM_JS(void, KorvanePutRows, (const uint8_t* rgba, int width, int height, int top, int bottom), {
  var canvas = Module.canvas;
  if (!canvas) return;
  if (!Module.korvaneContext || Module.korvaneContext.canvas !== canvas)
    Module.korvaneContext = canvas.getContext('2d', {alpha: false});
  var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  Module.korvaneContext.putImageData(new ImageData(pixels, width, height), 0, 0, 0, top, width, bottom - top);
  Module.korvaneFrames = (Module.korvaneFrames || 0) + 1;
  if (Module.korvaneFrames === 1) {
    Module.korvaneFirstFrameAt = performance.now();
    if (Module.onKorvaneFirstFrame) Module.onKorvaneFirstFrame();
  }
});

EM_JS(int, KorvaneHasCanvas, (), { return Module.canvas ? 1 : 0; });

EM_JS(int, KorvaneHasFocus, (), { return document.hasFocus() ? 1 : 0; });

// CSS pixels times the ratio: 1280 at 1.25 gives 1600. Layout fits the picture in these units and
// divides by the ratio again for the CSS size.
EM_JS(int, KorvaneViewportWidth, (), { return Math.round(window.innerWidth * (window.devicePixelRatio || 1)); });

EM_JS(int, KorvaneViewportHeight, (), { return Math.round(window.innerHeight * (window.devicePixelRatio || 1)); });

// Visibility, unlike display, keeps the canvas's place in the page while it is hidden.
EM_JS(void, KorvaneShowCanvas, (int visible, int cursor), {
  if (!Module.canvas) return;
  Module.canvas.style.visibility = visible ? 'visible' : 'hidden';
  Module.canvas.style.cursor = cursor ? 'auto' : 'none';
});

EM_JS(void, KorvaneEnded, (int exitCode), {
  if (Module.onKorvaneEnded) Module.onKorvaneEnded(exitCode);
});

// Bits: 1 down, 2 Alt, 4 Ctrl, 8 the system key, 16 repeat; -1 when none is left.
EM_JS(int, KorvaneTakeEarlyKey, (char* code, int size), {
  Module.korvaneListening = true;
  var keys = Module.korvaneEarlyKeys || [];
  if (!keys.length) return -1;
  var key = keys.shift();
  stringToUTF8(String(key.code || ""), code, size);
  return (key.down ? 1 : 0) | (key.alt ? 2 : 0) | (key.ctrl ? 4 : 0) | (key.meta ? 8 : 0) | (key.repeat ? 16 : 0);
});

EM_JS(void, KorvaneWatchResolution, (int refit), {
  if (!window.matchMedia) return;
  function watch() {
    // The query matches the present ratio only, so it reports leaving that ratio but not later
    // changes. Each change therefore needs a new query: going from 1 to 1.5 replaces 1dppx with
    // 1.5dppx.
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    function changed() {
      stop();
      wasmTable.get(refit)();
      watch();
    }
    function stop() {
      // Older browsers offer only addListener and removeListener on a media query.
      if (query.removeEventListener) query.removeEventListener('change', changed); else query.removeListener(changed);
      Module.korvaneStopResolutionWatch = null;
    }
    if (query.addEventListener) query.addEventListener('change', changed); else query.addListener(changed);
    Module.korvaneStopResolutionWatch = stop;
  }
  watch();
});

EM_JS(void, KorvaneStopWatchingResolution, (), {
  if (Module.korvaneStopResolutionWatch) Module.korvaneStopResolutionWatch();
});

// Takes the snapshot that the other pad calls read, so it must run before them. Returns 0 for a
// list read, 1 for a failed call, 2 for one refused and 3 for no Gamepad API.
EM_JS(int, KorvaneSamplePads, (), {
  Module.korvanePadList = [];
  if (typeof navigator.getGamepads !== 'function') return 3;
  try {
    var list = navigator.getGamepads();
    // The shift turns any length into a whole number from 0 up, NaN into 0, before the limit of 64
    // applies.
    var count = list && typeof list.length === 'number' ? Math.min(list.length >>> 0, 64) : 0;
    // Empty slots stay in the list as null, so an index here is also the browser's slot number.
    for (var i = 0; i < count; ++i) Module.korvanePadList.push(list[i] || null);
    return 0;
  } catch (e) {
    Module.korvanePadList = [];
    var name = e && e.name;
    // A refusal is told apart because WebPads::Sample treats it as having no pads, while after any
    // other failure it keeps its last state.
    return name === 'SecurityError' || name === 'NotAllowedError' ? 2 : 1;
  }
});

EM_JS(int, KorvanePadSlotCount, (int most), {
  return Math.min((Module.korvanePadList || []).length, most);
});

// 0: no pad; 1: a pad; 3: a pad of the standard mapping.
EM_JS(int, KorvanePadState, (int slot), {
  try {
    var pad = (Module.korvanePadList || [])[slot];
    // Compared with false exactly, so a pad object without this property still counts as
    // connected.
    if (!pad || pad.connected === false) return 0;
    return pad.mapping === 'standard' ? 3 : 1;
  } catch (e) {
    return 0;
  }
});

// If reading the id throws, the buffer still receives a terminated string. stringToUTF8 makes the
// final cut, to size bytes with the terminator, as one character can take several.
EM_JS(void, KorvanePadId, (int slot, char* out, int size), {
  var id = "";
  try { id = String((Module.korvanePadList || [])[slot].id).slice(0, size); } catch (e) {}
  stringToUTF8(id, out, size);
});

EM_JS(int, KorvanePadCount, (int slot, int buttons, int most), {
  try {
    var pad = (Module.korvanePadList || [])[slot];
    var list = buttons ? pad.buttons : pad.axes;
    var n = list ? list.length >>> 0 : 0;
    return Math.min(n, most);
  } catch (e) {
    return 0;
  }
});

EM_JS(double, KorvanePadValue, (int slot, int buttons, int index), {
  try {
    var pad = (Module.korvanePadList || [])[slot];
    var v = buttons ? pad.buttons[index] : pad.axes[index];
    // A button may be an object with a value or a bare number. The null test is needed because
    // typeof null is also 'object'.
    if (buttons) v = v !== null && typeof v === 'object' ? v.value : v;
    v = typeof v === 'number' ? v : Number(v);
    // A missing axis or button turns into NaN above and reads as 0 here.
    return isFinite(v) ? v : 0;
  } catch (e) {
    return 0;
  }
});

// Button first + i goes to bit i: with first 0, buttons 0 and 3 held give 1 + 8 = 9. The loop
// stops at 32 because a JavaScript shift wraps there and would set bit 0 again.
EM_JS(int, KorvanePadPressed, (int slot, int first, int count), {
  var bits = 0;
  try {
    var list = (Module.korvanePadList || [])[slot].buttons;
    for (var i = 0; i < count && i < 32; ++i) {
      var b = list[first + i];
      if (b !== null && typeof b === 'object' ? b.pressed === true : b === 1) bits |= 1 << i;
    }
  } catch (e) {}
  return bits;
});
// clang-format on

namespace backend::script {

bool Yield(double timeoutMs) { return KorvaneYield(timeoutMs) != 0; }
void Wake() { KorvaneWake(); }
void PutRows(const uint8_t* rgba, int width, int height, int top, int bottom) {
  KorvanePutRows(rgba, width, height, top, bottom);
}
bool HasCanvas() { return KorvaneHasCanvas() != 0; }
bool HasFocus() { return KorvaneHasFocus() != 0; }
int ViewportWidth() { return KorvaneViewportWidth(); }
int ViewportHeight() { return KorvaneViewportHeight(); }
void ShowCanvas(bool visible, bool cursor) { KorvaneShowCanvas(visible ? 1 : 0, cursor ? 1 : 0); }
void Ended(int exitCode) { KorvaneEnded(exitCode); }

bool TakeEarlyKey(EarlyKey* out) {
  int bits = KorvaneTakeEarlyKey(out->code, sizeof out->code);
  // The flags add up to 31 at most, so a negative answer can only mean that no key is left.
  if (bits < 0) return false;
  out->down = (bits & 1) != 0;
  out->alt = (bits & 2) != 0;
  out->ctrl = (bits & 4) != 0;
  out->meta = (bits & 8) != 0;
  out->repeat = (bits & 16) != 0;
  return true;
}

void WatchResolution(void (*refit)()) {
  // A function pointer is its index in the table of functions.
  KorvaneWatchResolution(static_cast<int>(reinterpret_cast<intptr_t>(refit)));
}
void StopWatchingResolution() { KorvaneStopWatchingResolution(); }

PadsAnswer SamplePads() {
  switch (KorvaneSamplePads()) {
    case 0:
      return PadsAnswer::READ;
    case 2:
      return PadsAnswer::FORBIDDEN;
    case 3:
      return PadsAnswer::MISSING;
    default:
      return PadsAnswer::FAILED;
  }
}
int PadSlotCount(int maxSlots) { return KorvanePadSlotCount(maxSlots); }
bool PadConnected(int slot, bool* standard) {
  int state = KorvanePadState(slot);
  // State 1 is a pad of another mapping, still connected but not standard.
  if (standard) *standard = state == 3;
  return state != 0;
}
void PadId(int slot, char* out, int size) {
  // A size of 0 has no room even for the terminator, so out is left untouched.
  if (size > 0) KorvanePadId(slot, out, size);
}
int PadAxisCount(int slot, int most) { return KorvanePadCount(slot, 0, most); }
int PadButtonCount(int slot, int most) { return KorvanePadCount(slot, 1, most); }
double PadAxis(int slot, int axis) { return KorvanePadValue(slot, 0, axis); }
double PadButtonValue(int slot, int button) { return KorvanePadValue(slot, 1, button); }
uint32_t PadPressed(int slot, int first, int count) {
  // With button 31 held the script's result is negative; the cast keeps its bits.
  return static_cast<uint32_t>(KorvanePadPressed(slot, first, count));
}

}  // namespace backend::script
