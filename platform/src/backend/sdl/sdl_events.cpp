// sdl_events.cpp - the SDL back-end's events and waiting: translation, the bounded queue, the clock.
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "key_map.h"
#include "sdl_internal.h"

namespace backend {
namespace {

constexpr uint64_t PUMP_INTERVAL_MICROS = 1000;

timespec AbsoluteTime(uint64_t micros) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(micros / 1000000);
  t.tv_nsec = static_cast<long>(micros % 1000000) * 1000;
  return t;
}

}  // namespace

uint64_t MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

bool SdlBackend::Impl::Translate(const SDL_Event& e, Event* out) {
  *out = Event{};
  switch (e.type) {
    case SDL_QUIT:
      out->type = EventType::CLOSE_REQUEST;
      return true;
    case SDL_WINDOWEVENT:
      if (!window || e.window.windowID != SDL_GetWindowID(window)) return false;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out->type = EventType::CLOSE_REQUEST;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
          // The first ask for the keyboard may come before the server has
          // the window on screen, and is then refused; once it shows, ask
          // again, but only this once, so as never to take the keyboard
          // from another program later.
          if (focusAsked) {
            focusAsked = false;
            if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) SDL_SetWindowInputFocus(window);
          }
          surface.Exposed();
          renderer.Exposed();
          return false;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          surface.Resized();
          renderer.Exposed();
          return false;
        default:
          return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
      if (vk == 0) return false;
      out->type = e.type == SDL_KEYDOWN ? EventType::KEY_DOWN : EventType::KEY_UP;
      out->vk = vk;
      out->alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      out->repeat = e.type == SDL_KEYDOWN && e.key.repeat != 0;
      return true;
    }
    // A gamepad also sends SDL_CONTROLLERDEVICE*; the joystick events cover every pad once.
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      pads.DevicesChanged();
      return false;
    default:
      return false;
  }
}

// Only while there is room: what does not fit stays in SDL's queue, which
// is where a backlog waits.
void SdlBackend::Impl::TakeFromSdl() {
  SDL_Event batch[32];
  while (!queue.Full()) {
    int room = static_cast<int>(std::min<size_t>(EventQueue::CAPACITY - queue.Size(), 32));
    int n = SDL_PeepEvents(batch, room, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (n <= 0) return;
    Event ev;
    for (int i = 0; i < n; ++i)
      if (Translate(batch[i], &ev)) queue.Push(ev);
  }
}

bool SdlBackend::Impl::DisplayHasNews() {
  if (displayNews || displayFd < 0) return true;
  // The loop asks several times on each wake-up; a look a moment ago is
  // fresh enough (a wait on the connection wakes at once for anything).
  uint64_t now = MonotonicMicros();
  if (now - quietAt < PUMP_INTERVAL_MICROS) return false;
  pollfd fd{displayFd, POLLIN, 0};
  displayNews = poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP));
  if (!displayNews) quietAt = now;
  return displayNews;
}

void SdlBackend::Impl::Pump() {
  SDL_PumpEvents();
  lastPump = MonotonicMicros();
  displayNews = false;
  TakeFromSdl();
}

bool SdlBackend::PollEvent(Event* out) {
  Impl& m = *impl_;
  if (TakeCloseSignal()) {
    *out = Event{};
    out->type = EventType::CLOSE_REQUEST;
    return true;
  }
  if (m.handedOut >= EVENTS_PER_ROUND) {
    m.handedOut = 0;
    return false;
  }
  if (m.queue.Empty() && (m.videoUp || m.pads.Up())) {
    // Asking the X server costs system calls; the message loop asks many
    // times a frame, and the answer is fresh enough for a millisecond (a
    // wait for the refresh wakes at once for input anyway).
    uint64_t now = MonotonicMicros();
    if (now - m.lastPump >= PUMP_INTERVAL_MICROS && m.DisplayHasNews()) m.Pump();
    m.TakeFromSdl();
  }
  if (!m.queue.Pop(out)) {
    m.handedOut = 0;
    return false;
  }
  ++m.handedOut;
  return true;
}

uint64_t SdlBackend::NowMicros() { return MonotonicMicros(); }

void SdlBackend::WaitUntil(uint64_t micros) {
  timespec until = AbsoluteTime(micros);
  // A signal cuts the sleep short; sleep again for what is left.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

bool SdlBackend::WaitForInput(uint64_t micros) {
  Impl& m = *impl_;
  if (!m.videoUp) {
    WaitUntil(micros);
    return false;
  }
  for (;;) {
    if (m.displayFd >= 0 && m.DisplayHasNews()) {
      // Reading the display empties Xlib's own buffer too, so that the
      // connection's descriptor then tells truly whether more has come.
      m.Pump();
    }
    // A full queue is a backlog of input the loop has yet to take.
    if (CloseSignalPending() || m.queue.HoldsWakingInput() || m.queue.Full()) return true;
    uint64_t now = MonotonicMicros();
    if (now >= micros) return false;
    uint64_t left = micros - now;
    if (m.displayFd >= 0) {
      pollfd fd{m.displayFd, POLLIN, 0};
      timespec wait{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
      // Readable, timed out or cut short by a signal: look again either way;
      // only a readable connection has anything for SDL.
      int ready = ppoll(&fd, 1, &wait, nullptr);
      if (ready > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP)))
        m.displayNews = true;
      else if (ready == 0)
        m.quietAt = MonotonicMicros();
      continue;
    }
    // Elsewhere SDL waits, in whole milliseconds; the last stretch is slept exactly.
    if (left < 1500) {
      WaitUntil(micros);
      return CloseSignalPending();
    }
    // Whatever wakes the wait is taken off SDL's queue, so that the next
    // wait does not wake at once for an event that is not input;
    // PollEvent hands it out later.
    SDL_Event e;
    bool woken = SDL_WaitEventTimeout(&e, static_cast<int>((left - 500) / 1000)) != 0;
    m.lastPump = MonotonicMicros();
    if (!woken) continue;
    Event ev;
    if (m.Translate(e, &ev)) m.queue.Push(ev);
    m.TakeFromSdl();
  }
}

}  // namespace backend
