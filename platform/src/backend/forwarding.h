// forwarding.h - a back-end that hands every call to another one, for wrappers that change or watch a few calls.
#pragma once

#include "backend/backend.h"

namespace backend {

// Derive from it and override only the calls to change; the rest go to the
// wrapped back-end as they are. The wrapped one must outlive the wrapper.
class ForwardingBackend : public Backend {
 public:
  explicit ForwardingBackend(Backend* inner) : inner_(inner) {}

  bool Open(std::string* why) override { return inner_->Open(why); }
  void DesktopSize(int* width, int* height) override { inner_->DesktopSize(width, height); }
  bool CreateWindow(const char* title) override { return inner_->CreateWindow(title); }
  void ShowWindow(bool visible) override { inner_->ShowWindow(visible); }
  void DestroyWindow() override { inner_->DestroyWindow(); }
  void ShowCursor(bool visible) override { inner_->ShowCursor(visible); }
  bool IsForeground() override { return inner_->IsForeground(); }
  bool PollEvent(Event* out) override { return inner_->PollEvent(out); }
  bool SetMode(int width, int height) override { return inner_->SetMode(width, height); }
  void Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
               int changedCount) override {
    inner_->Present(pixels, width, height, pitch, changed, changedCount);
  }
  int RefreshHz() override { return inner_->RefreshHz(); }
  bool PresentWaitsForRefresh() override { return inner_->PresentWaitsForRefresh(); }
  uint64_t NowMicros() override { return inner_->NowMicros(); }
  void WaitUntil(uint64_t micros) override { inner_->WaitUntil(micros); }
  bool WaitForInput(uint64_t micros) override { return inner_->WaitForInput(micros); }
  int PadCount() override { return inner_->PadCount(); }
  bool PadDescribe(int index, PadInfo* out) override { return inner_->PadDescribe(index, out); }
  int PadOpen(int index) override { return inner_->PadOpen(index); }
  bool PadRead(int id, PadSample* out) override { return inner_->PadRead(id, out); }
  void PadClose(int id) override { inner_->PadClose(id); }
  // Optional capabilities: one line each, in backend.h's order.
  bool PadIdentify(int index, PadIdentity* out) override { return inner_->PadIdentify(index, out); }
  int PadRumble(int id, const PadMotors* motors) override { return inner_->PadRumble(id, motors); }
  int PadTakeChanges(int id, PadChange* out, int max, bool* lost) override { return inner_->PadTakeChanges(id, out, max, lost); }
  uint64_t TimerSlackMicros() override { return inner_->TimerSlackMicros(); }

 protected:
  Backend& Inner() { return *inner_; }

 private:
  Backend* inner_;
};

}  // namespace backend
