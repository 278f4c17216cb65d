// renderer_presenter.h - shows the game's picture through an SDL renderer (KORVANE_RENDERER, or a screen the window surface cannot use).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "backend/backend.h"

namespace backend {

// What KORVANE_RENDERER asks for, checked against SDL's render drivers.
// Unset, empty or "surface": "" (draw on the CPU into the window surface).
// "gpu": "gpu" (SDL's first hardware-accelerated driver). The name of a
// driver SDL has (any case): that name as SDL spells it. Anything else: ""
// with a one-line note in *note saying so and naming the choices.
std::string ChooseRenderDriver(const char* requested, std::string* note);

// The picture as a streaming texture, scaled by whole factors with black
// borders by the renderer.
class RendererPresenter {
 public:
  RendererPresenter() = default;
  ~RendererPresenter() { Detach(); }
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  // Makes a renderer for the window: driver as ChooseRenderDriver gives it,
  // or "" for the first of SDL's drivers that works. False, with SDL's
  // reason in *why, when none can be made.
  bool Attach(SDL_Window* window, const std::string& driver, int displayHz, std::string* why);
  void Detach();
  bool Attached() const { return renderer_ != nullptr; }
  // The driver in use, as SDL names it.
  const char* Name() const { return name_.c_str(); }
  // Makes the texture for pictures of this size ahead of the first one.
  void Prepare(int width, int height);
  // Shows the picture; changed/changedCount as Backend::Present has them.
  // The first picture presented while shown also measures whether
  // presenting waits for the refresh.
  void Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
               int changedCount, bool shown);
  // True only once presenting was measured to follow the display's refresh.
  bool WaitsForRefresh() const { return presentWaits_; }
  // The display lost what it showed: the next Present draws even an
  // unchanged picture.
  void Exposed() { dirty_ = true; }

  // Most rectangles merged with each other before they are uploaded.
  static constexpr int MAX_RECTS = 64;

 private:
  bool Texture(int width, int height);
  void Draw();
  void MeasureVsync();

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::string name_;
  int textureWidth_ = 0, textureHeight_ = 0;
  int displayHz_ = 60;
  bool measured_ = false;
  bool presentWaits_ = false;
  bool dirty_ = true;
};

}  // namespace backend
