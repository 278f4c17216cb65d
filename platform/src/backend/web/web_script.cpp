// web_script.cpp - the little JavaScript the back-end needs beyond Emscripten's HTML5 calls.
#include "web_script.h"

#include <emscripten.h>

// clang-format off
EM_ASYNC_JS(int, KorvaneYield, (double timeoutMs), {
  Module.korvaneYields = (Module.korvaneYields || 0) + 1;
  return await new Promise(function(resolve) {
    var frame = 0, timer = 0;
    function finish(byFrame) {
      if (Module.korvaneWake !== finish) return;
      Module.korvaneWake = null;
      cancelAnimationFrame(frame);
      clearTimeout(timer);
      resolve(byFrame === true ? 1 : 0);
    }
    Module.korvaneWake = finish;
    frame = requestAnimationFrame(function() { finish(true); });
    timer = setTimeout(function() { finish(false); }, Math.ceil(timeoutMs));
  });
});

EM_JS(void, KorvaneWake, (), {
  if (Module.korvaneWake) Module.korvaneWake();
});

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

EM_JS(int, KorvaneViewportWidth, (), { return Math.round(window.innerWidth * (window.devicePixelRatio || 1)); });

EM_JS(int, KorvaneViewportHeight, (), { return Math.round(window.innerHeight * (window.devicePixelRatio || 1)); });

EM_JS(void, KorvaneShowCanvas, (int visible, int cursor), {
  if (!Module.canvas) return;
  Module.canvas.style.visibility = visible ? 'visible' : 'hidden';
  Module.canvas.style.cursor = cursor ? 'auto' : 'none';
});

EM_JS(void, KorvaneEnded, (int exitCode), {
  if (Module.onKorvaneEnded) Module.onKorvaneEnded(exitCode);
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

}  // namespace backend::script
