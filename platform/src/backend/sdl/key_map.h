// key_map.h - the one translation from SDL's physical key positions to Windows virtual-key codes.
#pragma once

namespace backend {

// The Windows virtual-key code for an SDL scancode (an SDL_Scancode value),
// or 0 for a key the game has no code for. Keys are taken by position and
// named as on a US keyboard, so the key left of W is 'Q' on every layout.
// Left and right Shift, Ctrl and Alt give the generic VK_SHIFT, VK_CONTROL
// and VK_MENU, as WM_KEYDOWN carries them.
int VirtualKeyFromScancode(int scancode);

}  // namespace backend
