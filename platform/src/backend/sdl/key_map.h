// key_map.h - SDL's physical key positions as Windows virtual-key codes, by the one key table.
#pragma once

namespace backend {

// The Windows virtual-key code for an SDL scancode (an SDL_Scancode value),
// as VirtualKeyFromUsbUsage (common/key_table.h) gives it: SDL's scancodes
// are the USB keyboard usages. 0 for a key the game has no code for.
int VirtualKeyFromScancode(int scancode);

}  // namespace backend
