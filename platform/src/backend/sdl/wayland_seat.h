// wayland_seat.h - whether the Wayland compositor SDL would connect to offers a seat, asked before SDL starts its video.
#pragma once

namespace backend {

enum class WaylandSeat {
  OFFERED,      // the compositor lists a wl_seat
  NONE,         // it answers and lists none (weston's headless back-end, for one)
  UNREACHABLE,  // no compositor answers at WAYLAND_DISPLAY, or this build cannot ask
};

// Connects to the compositor named by WAYLAND_DISPLAY (as SDL would), reads
// its list of globals once and disconnects. SDL 2's Wayland video start-up
// sets up the mouse on the seat's input without looking whether there is a
// seat, and crashes on a compositor that has none: ask first.
WaylandSeat ProbeWaylandSeat();

}  // namespace backend
