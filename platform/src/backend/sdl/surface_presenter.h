// surface_presenter.h - shows the game's picture through SDL's window surface (X11 shared memory), drawn on the CPU.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "backend/backend.h"
#include "picture_scaler.h"

namespace backend {

// Scales each changed rectangle of the picture into the window surface and
// sends those rectangles, and only those, to the display.
class SurfacePresenter {
 public:
  SurfacePresenter() = default;
  ~SurfacePresenter() { Detach(); }
  SurfacePresenter(const SurfacePresenter&) = delete;
  SurfacePresenter& operator=(const SurfacePresenter&) = delete;

  // Takes the window's surface. False, with SDL's reason in *why, when SDL
  // has none it can draw into for this window (a screen depth it does not
  // know, such as 8 or 30 bits).
  bool Attach(SDL_Window* window, std::string* why);
  // Lets go of the window; Present does nothing until the next Attach.
  void Detach();
  bool Attached() const { return window_ != nullptr; }
  // Works out the placement for pictures of this size ahead of the first one.
  void Prepare(int width, int height);
  // Shows the picture; changed/changedCount as Backend::Present has them.
  // Allocates only for a new window or picture size.
  void Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
               int changedCount);
  // The display lost what it showed (exposed, shown again): the next Present
  // sends the whole window.
  void Exposed() { fullUpdate_ = true; }
  // The window changed size: the next Present redraws everything.
  void Resized() { stale_ = fullUpdate_ = true; }

  // Most rectangles one Present sends on their own; more are merged.
  static constexpr int MAX_RECTS = 64;

 private:
  bool Geometry(SDL_Surface* s, int width, int height);

  SDL_Window* window_ = nullptr;
  PictureScaler scaler_;
  SDL_Surface* surface_ = nullptr;  // the window surface the placement was made for
  int surfaceWidth_ = 0, surfaceHeight_ = 0, pictureWidth_ = 0, pictureHeight_ = 0;
  Placement placement_;
  bool stale_ = true;       // the window surface does not hold the last picture: redraw all of it
  bool fullUpdate_ = true;  // the whole window must go to the screen, borders too
  SDL_Surface* staging_ = nullptr;  // for a window whose pixels are not 0x00RRGGBB
  Rect sent_[MAX_RECTS];          // window pixels drawn, merged before they go (common/rect_merge.h)
  SDL_Rect sdlRects_[MAX_RECTS];  // the same as SDL takes them
};

}  // namespace backend
