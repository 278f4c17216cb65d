// renderer_presenter.cpp - the renderer path: a streaming texture, vsync trusted only when measured.
#include "renderer_presenter.h"

#include <strings.h>
#include <time.h>

#include <algorithm>

#include "backend/common/rect_merge.h"
#include "picture_scaler.h"

namespace backend {
namespace {

// Whole microseconds on a clock that setting the system time doesn't move. The value only has
// meaning as a difference between two calls.
uint64_t Micros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

// The comparison is case-sensitive, which works because ChooseRenderDriver hands back the name in
// SDL's own spelling. The -1 must not reach SDL_CreateRenderer, where it means "pick any driver
// that fits the flags".
int DriverIndex(const std::string& name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name) return i;
  }
  return -1;
}

}  // namespace

std::string ChooseRenderDriver(const char* requested, std::string* note) {
  if (!requested || !*requested || strcasecmp(requested, "surface") == 0) return "";
  if (strcasecmp(requested, "gpu") == 0) return "gpu";
  std::string known;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) != 0 || !info.name) continue;
    if (strcasecmp(requested, info.name) == 0) return info.name;
    // Each name brings its own separator, so the list runs straight into the fixed choices:
    // "opengl, software, gpu or surface".
    known += std::string(info.name) + ", ";
  }
  if (note)
    *note = std::string("KORVANE_RENDERER=") + requested + " names no renderer (choose " + known +
            "gpu or surface); drawing on the CPU";
  return "";
}

bool RendererPresenter::Attach(SDL_Window* window, const std::string& driver, int displayHz,
                               std::string* why) {
  // A window can have only one renderer, so the old one goes first. This also means a failed
  // Attach leaves nothing attached.
  Detach();
  // MeasureVsync divides by this, so it must stay positive.
  displayHz_ = displayHz > 0 ? displayHz : 60;
  if (driver == "gpu") {
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_ACCELERATED);
    if (!renderer_ && why) *why = SDL_GetError();
  } else if (!driver.empty()) {
    int index = DriverIndex(driver);
    renderer_ = index < 0 ? nullptr : SDL_CreateRenderer(window, index, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_ && why) *why = index < 0 ? "SDL has no render driver " + driver : SDL_GetError();
  } else {
    // Each in SDL's order, so that a failure can say what each one said.
    std::string failures;
    for (int i = 0; i < SDL_GetNumRenderDrivers() && !renderer_; ++i) {
      SDL_RendererInfo info{};
      if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
      renderer_ = SDL_CreateRenderer(window, i, SDL_RENDERER_PRESENTVSYNC);
      if (!renderer_)
        failures += std::string(failures.empty() ? "" : "; ") + (info.name ? info.name : "?") + ": " + SDL_GetError();
    }
    if (!renderer_ && why) *why = failures.empty() ? "SDL has no render drivers" : failures;
  }
  if (!renderer_) return false;
  SDL_RendererInfo info{};
  name_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : driver;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  measured_ = presentWaits_ = false;
  dirty_ = true;
  return true;
}

void RendererPresenter::Detach() {
  // The texture goes before its renderer: SDL_DestroyRenderer frees the renderer's textures too,
  // and texture_ would then be a dangling handle.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  measured_ = presentWaits_ = false;
}

bool RendererPresenter::Texture(int width, int height) {
  if (texture_ && textureWidth_ == width && textureHeight_ == height) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  // Cleared before the new texture is made, so that after a failure no old size matches and the
  // next call tries again.
  textureWidth_ = textureHeight_ = 0;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width,
                               height);
  if (!texture_) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  textureWidth_ = width;
  textureHeight_ = height;
  return true;
}

void RendererPresenter::Prepare(int width, int height) {
  if (renderer_) Texture(width, height);
}

// Callers make sure that both the renderer and the texture exist. The output size is asked for on
// each draw, so the placement follows the window: 640x480 in 1920x1080 gets factor 2 and lands at
// (320, 60) as 1280x960.
void RendererPresenter::Draw() {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  Placement p = PlacePicture(textureWidth_, textureHeight_, outW, outH);
  SDL_Rect at{p.x, p.y, p.width, p.height};
  // Paints the borders in the black set by Attach. The whole target is redrawn because SDL doesn't
  // promise to keep its contents after a present.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &at);
  SDL_RenderPresent(renderer_);
}

// A driver may accept the vsync flag and return at once, and where it has
// no vsync of its own SDL simulates one with millisecond sleeps (16 ms at
// 60 Hz, so 62.5 frames a second). Only presents that keep to the display's
// own period count as waiting for the refresh; otherwise vsync is turned
// off and the layer paces the frames by the clock.
void RendererPresenter::MeasureVsync() {
  measured_ = true;
  const double period = 1e6 / displayHz_;
  constexpr int PRESENTS = 6;
  uint64_t times[PRESENTS];
  for (uint64_t& t : times) {
    Draw();
    t = Micros();
  }
  // Starts at the second timestamp, leaving the first interval out, so six presents give four
  // intervals. At 60 Hz the period is about 16667 us and the mean must lie between about 16333 and
  // 17000; simulated vsync at 16000 falls outside.
  double mean = static_cast<double>(times[PRESENTS - 1] - times[1]) / (PRESENTS - 2);
  presentWaits_ = mean > period * 0.98 && mean < period * 1.02;
  if (!presentWaits_) SDL_RenderSetVSync(renderer_, 0);
}

void RendererPresenter::Present(const uint32_t* pixels, int width, int height, int pitch,
                                const Rect* changed, int changedCount, bool shown) {
  if (!renderer_) return;
  bool fresh = !texture_ || textureWidth_ != width || textureHeight_ != height;
  if (!Texture(width, height)) return;
  if (fresh || changedCount < 0) {
    SDL_UpdateTexture(texture_, nullptr, pixels, pitch * 4);
  } else {
    // Clipped to the picture and merged as the window surface's are, at
    // most MAX_RECTS at a time.
    Rect rects[MAX_RECTS];
    int count = 0;
    auto upload = [&]() {
      count = MergeRects(rects, count);
      for (int i = 0; i < count; ++i) {
        const Rect& c = rects[i];
        SDL_Rect r{c.left, c.top, c.right - c.left, c.bottom - c.top};
        SDL_UpdateTexture(texture_, &r, pixels + static_cast<ptrdiff_t>(c.top) * pitch + c.left, pitch * 4);
      }
      count = 0;
    };
    for (int i = 0; i < changedCount; ++i) {
      int left = std::max(changed[i].left, 0), top = std::max(changed[i].top, 0);
      int right = std::min(changed[i].right, width), bottom = std::min(changed[i].bottom, height);
      if (left >= right || top >= bottom) continue;
      if (count == MAX_RECTS) upload();
      rects[count++] = Rect{left, top, right, bottom};
    }
    upload();
  }
  if (!measured_ && shown) {
    MeasureVsync();
    dirty_ = false;
    return;
  }
  // With vsync the present is what paces the game: keep presenting.
  if (changedCount == 0 && !fresh && !dirty_ && !presentWaits_) return;
  Draw();
  dirty_ = false;
}

}  // namespace backend
