// korvane_probe.cpp - the real game on the SDL back-end, timed: start-up to the first frame, and key-down to the frame that shows it.
//
// The probe sits between the layer and the SDL back-end. Once the game runs
// it makes a key "arrive" at a random moment (the key is handed over at the
// next event poll after that moment, as a real key would be) and times the
// Present of the first frame drawn after the game took the key. The keys
// alternate A and Q, so every one moves the left mallet and changes the frame.
// Usage: korvane_probe [samples]   (under a display; prints one report, exits 0)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "backend/forwarding.h"
#include "backend/sdl/sdl_backend.h"
#include "font/font.h"
#include "game.h"
#include "layer.h"

namespace {

class Probe : public backend::ForwardingBackend {
 public:
  explicit Probe(int samples) : ForwardingBackend(&sdl_), samples_(samples) { start_ = sdl_.NowMicros(); }

  // A probe key arriving during the wait cuts it short as a real one would.
  bool WaitForInput(uint64_t micros) override {
    if (arrival_ != 0 && !waitingForFrame_ && arrival_ < micros) {
      Inner().WaitUntil(arrival_);
      return true;
    }
    return Inner().WaitForInput(micros);
  }

  bool PollEvent(backend::Event* out) override {
    if (Inner().PollEvent(out)) return true;
    uint64_t now = Inner().NowMicros();
    if (frames_ < 30) return false;  // let start-up settle
    if (arrival_ == 0 && !waitingForFrame_) {
      if (static_cast<int>(latencies_.size()) >= samples_) {
        if (quitSent_) return false;
        quitSent_ = true;
        *out = backend::Event{};
        out->vk = VK_ESCAPE;
        return true;
      }
      std::uniform_int_distribution<uint64_t> gap(20000, 60000);
      arrival_ = now + gap(rng_);
    }
    if (arrival_ != 0 && now >= arrival_ && !waitingForFrame_) {
      *out = backend::Event{};
      out->vk = (latencies_.size() % 2) ? 'Q' : 'A';
      waitingForFrame_ = true;
      keyTaken_ = false;
      return true;
    }
    if (waitingForFrame_ && !keyTaken_) keyTaken_ = true;  // the game has the key now
    return false;
  }

  void Present(const uint32_t* pixels, int w, int h, int pitch, const backend::Rect* changed,
               int changedCount) override {
    uint64_t now = Inner().NowMicros();
    Inner().Present(pixels, w, h, pitch, changed, changedCount);
    if (frames_++ == 0) firstFrame_ = Inner().NowMicros() - start_;
    if (waitingForFrame_ && keyTaken_) {
      latencies_.push_back(now - arrival_);
      waitingForFrame_ = false;
      arrival_ = 0;
    }
  }

  void Report() {
    std::sort(latencies_.begin(), latencies_.end());
    auto pct = [&](double p) {
      return latencies_.empty() ? 0.0 : latencies_[static_cast<size_t>(p * (latencies_.size() - 1))] / 1000.0;
    };
    std::printf("start-up to first frame: %.1f ms\n", firstFrame_ / 1000.0);
    std::printf("refresh: %d Hz (period %.2f ms)\n", Inner().RefreshHz(), 1000.0 / Inner().RefreshHz());
    std::printf("key arrival to the frame showing it, %zu keys: median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                latencies_.size(), pct(0.5), pct(0.95), pct(1.0));
  }

 private:
  backend::SdlBackend sdl_;
  int samples_;
  uint64_t start_ = 0, firstFrame_ = 0, arrival_ = 0;
  uint64_t frames_ = 0;
  bool waitingForFrame_ = false, keyTaken_ = false, quitSent_ = false;
  std::vector<uint64_t> latencies_;
  std::mt19937_64 rng_{12345};
};

}  // namespace

int main(int argc, char** argv) {
  // Never destroyed: the controller, a global, is released at exit after main's statics.
  Probe& probe = *new Probe(argc > 1 ? std::atoi(argv[1]) : 100);
  platform::UseBackend(&probe);
  platform::OpenBackend();  // as the real program's main does, before the warm-up
  platform::font::WarmUp();
  char commandLine[] = "";
  int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
  probe.Report();
  std::fflush(stdout);
  return code;
}
