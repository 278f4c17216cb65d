// fake_backend.h - a complete back-end with no display: manual clock, scripted input, captured frames.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "backend/common/pad_table.h"
#include "backend/pad_change_queue.h"

namespace backend {

class FakeBackend : public Backend {
 public:
  // --- what a test sets up or drives ---
  // Makes Open fail with this reason (an empty string lets it succeed).
  void FailOpen(const std::string& why) { failOpen_ = why; }
  void SetDesktopSize(int w, int h) { desktopW_ = w, desktopH_ = h; }
  // Moves the manual clock forward.
  void Advance(uint64_t ms) { nowMicros_ += ms * 1000; }
  void AdvanceMicros(uint64_t us) { nowMicros_ += us; }
  void SetNowMs(uint64_t ms) { nowMicros_ = ms * 1000; }
  void PushKey(int vk, bool down = true, bool alt = false, bool repeat = false);
  void PushClose();
  // A key-down that arrives at that time of the manual clock: a wait for
  // input ends there, a plain sleep past it finds it queued. Give them in
  // order of time.
  void PushKeyAt(uint64_t micros, int vk);
  // How late the layer's timers may fire to share a frame's wake-up (TimerSlackMicros).
  void SetTimerSlack(uint64_t micros) { timerSlack_ = micros; }
  // The window's being in front (IsForeground); it starts in front.
  void SetForeground(bool front) { foreground_ = front; }
  // Pads: add one with the given info (its instance is the fake's own); it
  // arrives now. The index it gives names that device from then on.
  // Unplugging and plugging it back keep its index and give it a new
  // instance; the pad table (common/pad_table.h) decides which open pad
  // reads it then, as it does for every back-end.
  int AddPad(const PadInfo& info, int numAxes, int numButtons, int numHats);
  // Who the device is, for PadIdentify and for telling identical pads
  // apart; by default nothing is known (pads of one model cannot be told
  // apart).
  void SetPadIdentity(int index, const PadIdentity& identity);
  // Each setting that changes a control is also one of the pad's changes,
  // at the manual clock's time (PadTakeChanges).
  void SetPadAxis(int index, int axis, int16_t value);
  void SetPadButton(int index, int button, bool down);
  void SetPadHat(int index, int hat, uint8_t bits);
  void SetPadPlugged(int index, bool plugged);
  void SetPadOpenFails(int index, bool fails) { pads_[index].openFails = fails; }
  // Whether an open pad reads, or last read, that device.
  bool PadIsOpen(int index) const;
  int PadReads(int index) const { return pads_[index].reads; }
  // Every PadRead of that pad, also those that failed because it was unplugged.
  int PadReadAttempts(int index) const { return pads_[index].attempts; }
  // Every PadOpen that named that pad, also those it refused.
  int PadOpens(int index) const { return pads_[index].opens; }
  // What PadRumble says the pad can do (PadRumbleCaps bits; 0, the start: nothing).
  void SetPadRumbleCaps(int index, int caps) { pads_[index].rumbleCaps = caps; }
  // Every PadRumble that set a pad's motors and that the pad took, in order.
  struct RumbleRecord {
    int index;        // the device, as AddPad numbered it
    uint64_t micros;  // the manual clock at the call
    PadMotors motors;
  };
  const std::vector<RumbleRecord>& Rumbles() const { return rumbles_; }
  void ClearRumbles() { rumbles_.clear(); }

  // --- what a test reads back ---
  bool Opened() const { return opened_; }
  bool WindowExists() const { return windowExists_; }
  bool WindowVisible() const { return windowVisible_; }
  const std::string& WindowTitle() const { return title_; }
  bool CursorVisible() const { return cursorVisible_; }
  int ModeWidth() const { return modeW_; }
  int ModeHeight() const { return modeH_; }
  // Every Present is counted; the latest is kept as a tightly packed copy
  // unless capturing is turned off (benchmarks measure the game, not the copy).
  void SetCapture(bool on) { capture_ = on; }
  uint64_t FramesPresented() const { return framesPresented_; }
  // Times the layer slept on this clock (each a wake-up on a real system).
  uint64_t Sleeps() const { return sleeps_; }
  const std::vector<uint32_t>& LastFrame() const { return lastFrame_; }
  int LastFrameWidth() const { return lastW_; }
  int LastFrameHeight() const { return lastH_; }
  uint32_t LastFramePixel(int x, int y) const { return lastFrame_[static_cast<size_t>(y) * lastW_ + x]; }
  // What the latest Present said had changed: -1 unknown, else the rectangles.
  int LastChangedCount() const { return lastChangedCount_; }
  const std::vector<Rect>& LastChanged() const { return lastChanged_; }
  // Time of the latest Present.
  uint64_t LastPresentMicros() const { return lastPresentMicros_; }

  // --- Backend ---
  bool Open(std::string* why) override;
  void DesktopSize(int* width, int* height) override;
  bool CreateWindow(const char* title) override;
  void ShowWindow(bool visible) override { windowVisible_ = visible; }
  void DestroyWindow() override { windowExists_ = windowVisible_ = false; }
  void ShowCursor(bool visible) override { cursorVisible_ = visible; }
  bool IsForeground() override { return foreground_; }
  bool PollEvent(Event* out) override;
  bool SetMode(int width, int height) override;
  void Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
               int changedCount) override;
  int RefreshHz() override { return 60; }
  bool PresentWaitsForRefresh() override { return false; }
  uint64_t NowMicros() override { return nowMicros_; }
  // The manual clock jumps to the time asked for.
  void WaitUntil(uint64_t micros) override;
  // Returns at once, true, when a key-down or close request is queued;
  // else sleeps until the time or the next key given to PushKeyAt.
  bool WaitForInput(uint64_t micros) override;
  int PadCount() override;
  bool PadDescribe(int index, PadInfo* out) override;
  int PadOpen(int index) override;
  bool PadRead(int id, PadSample* out) override;
  void PadClose(int id) override;
  // Optional: as SetPadIdentity gave it.
  bool PadIdentify(int index, PadIdentity* out) override;
  // Optional: as SetPadRumbleCaps gave it; what it sets is kept in Rumbles().
  int PadRumble(int id, const PadMotors* motors) override;
  int PadTakeChanges(int id, PadChange* out, int max, bool* lost) override;  // pad_changes.cpp
  // Optional: as SetTimerSlack gave it (0 at first, as a back-end without it).
  uint64_t TimerSlackMicros() override { return timerSlack_; }

 private:
  struct Pad {
    PadInfo info;
    PadIdentity identity;
    PadSample sample;
    bool plugged = true;
    bool openFails = false;
    int reads = 0;
    int attempts = 0;
    int opens = 0;
    int rumbleCaps = 0;
    PadChangeQueue changes;  // this attachment's, once asked for
  };
  std::vector<RumbleRecord> rumbles_;
  void NoteChange(int index, PadControl control, int which, int value);
  std::string failOpen_;
  bool opened_ = false;
  int desktopW_ = 1024, desktopH_ = 768;
  bool windowExists_ = false, windowVisible_ = false, cursorVisible_ = true;
  bool foreground_ = true;
  std::string title_;
  int modeW_ = 0, modeH_ = 0;
  uint64_t sleeps_ = 0;
  uint64_t timerSlack_ = 0;
  uint64_t nowMicros_ = 1000000;  // not zero, so that tests see real clock arithmetic
  std::deque<Event> events_;
  struct Arrival {
    uint64_t at;
    Event event;
  };
  std::deque<Arrival> arrivals_;
  void TakeArrivals();  // those due by now into events_
  uint64_t framesPresented_ = 0;
  bool capture_ = true;
  std::vector<uint32_t> lastFrame_;
  int lastW_ = 0, lastH_ = 0;
  uint64_t lastPresentMicros_ = 0;
  int lastChangedCount_ = -1;
  std::vector<Rect> lastChanged_;
  std::vector<Pad> pads_;      // the devices, plugged in or not
  uint32_t attachments_ = 0;  // PadInfo::instance of the latest plug-in
  // The plugged-in pad at that index in the system's order; -1 when none is.
  int PluggedAt(int index) const;
  // Tells the table of the devices plugged in, when that changed.
  void SyncPads();
  bool padsChanged_ = false;
  PadTable table_;
  std::vector<int> deviceOfId_;  // the device each id reads or last read
};

}  // namespace backend
