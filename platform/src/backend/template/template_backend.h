// template_backend.h - where a new back-end starts: every call it must answer, each a stub that says what to do.
#pragma once

#include "backend/backend.h"

namespace backend {

// Copy this folder to backend/<yours>/, rename the class, and fill in each
// call as its comment in template_backend.cpp says (the contract of each is
// in backend.h). Until a call is filled in it answers "nothing": no display,
// no events, no pads, a clock that stands still; the game then runs
// keyboard-less and unseen, and exits when told to on a back-end that has
// events. Optional capabilities (the end of backend.h) are left out: their
// defaults answer "not supported"; override one only when the system offers
// it. Build it with korvane_add_backend(<yours> SOURCES ...) in the
// folder's CMakeLists.txt, and start the game with RunGame (run_game.h).
class TemplateBackend : public Backend {
 public:
  bool Open(std::string* why) override;
  void DesktopSize(int* width, int* height) override;
  bool CreateWindow(const char* title) override;
  void ShowWindow(bool visible) override;
  void DestroyWindow() override;
  void ShowCursor(bool visible) override;
  bool IsForeground() override;
  bool PollEvent(Event* out) override;
  bool SetMode(int width, int height) override;
  void Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
               int changedCount) override;
  int RefreshHz() override;
  bool PresentWaitsForRefresh() override;
  uint64_t NowMicros() override;
  void WaitUntil(uint64_t micros) override;
  bool WaitForInput(uint64_t micros) override;
  int PadCount() override;
  bool PadDescribe(int index, PadInfo* out) override;
  int PadOpen(int index) override;
  bool PadRead(int id, PadSample* out) override;
  void PadClose(int id) override;
};

}  // namespace backend
