// key_map.cpp - SDL scancodes to Windows virtual-key codes, through the one key table.
#include "key_map.h"

#include <SDL.h>

#include "backend/common/key_table.h"

namespace backend {

// SDL numbers its scancodes as the USB keyboard usages the key table reads.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_0 == 0x27 && SDL_SCANCODE_F1 == 0x3A &&
                  SDL_SCANCODE_KP_ENTER == 0x58 && SDL_SCANCODE_F13 == 0x68 && SDL_SCANCODE_KP_COMMA == 0x85 &&
                  SDL_SCANCODE_LCTRL == 0xE0 && SDL_SCANCODE_RGUI == 0xE7,
              "SDL's scancodes are USB keyboard usages");

int VirtualKeyFromScancode(int scancode) { return VirtualKeyFromUsbUsage(scancode); }

}  // namespace backend
