// wayland_seat.cpp - one look at a Wayland compositor's globals, for its seat.
#include "wayland_seat.h"

#ifdef KORVANE_HAS_WAYLAND_CLIENT
#include <wayland-client.h>

#include <cstring>
#endif

namespace backend {

#ifdef KORVANE_HAS_WAYLAND_CLIENT
namespace {

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener REGISTRY_LISTENER = {OnGlobal, OnGlobalRemoved};

}  // namespace

WaylandSeat ProbeWaylandSeat() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return WaylandSeat::UNREACHABLE;
  bool seat = false;
  WaylandSeat answer = WaylandSeat::UNREACHABLE;
  if (wl_registry* registry = wl_display_get_registry(display)) {
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &seat);
    // One round trip: the compositor sends every global before it answers.
    if (wl_display_roundtrip(display) >= 0) answer = seat ? WaylandSeat::OFFERED : WaylandSeat::NONE;
    wl_registry_destroy(registry);
  }
  wl_display_disconnect(display);
  return answer;
}
#else
WaylandSeat ProbeWaylandSeat() { return WaylandSeat::UNREACHABLE; }
#endif

}  // namespace backend
