// key_map.cpp - SDL scancodes to Windows virtual-key codes.
#include "key_map.h"

#include <SDL.h>

namespace backend {

// Positions rather than symbols: on Windows a letter key's code follows the
// layout, here it follows the key's place, so the game's Q/A/Z columns sit
// under the same fingers on AZERTY or QWERTZ. The layer reports the same
// code for the same key whatever layout the desktop has.
int VirtualKeyFromScancode(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return 'A' + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return '1' + (scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return 0x70 + (scancode - SDL_SCANCODE_F1);
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
    return 0x7C + (scancode - SDL_SCANCODE_F13);
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return 0x61 + (scancode - SDL_SCANCODE_KP_1);
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return 0x0D;      // VK_RETURN
    case SDL_SCANCODE_KP_ENTER: return 0x0D;    // VK_RETURN, as Windows reports it
    case SDL_SCANCODE_ESCAPE: return 0x1B;      // VK_ESCAPE
    case SDL_SCANCODE_BACKSPACE: return 0x08;   // VK_BACK
    case SDL_SCANCODE_TAB: return 0x09;         // VK_TAB
    case SDL_SCANCODE_SPACE: return 0x20;       // VK_SPACE
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return 0x10;      // VK_SHIFT
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return 0x11;       // VK_CONTROL
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return 0x12;        // VK_MENU
    case SDL_SCANCODE_PAUSE: return 0x13;       // VK_PAUSE
    case SDL_SCANCODE_CAPSLOCK: return 0x14;    // VK_CAPITAL
    case SDL_SCANCODE_PAGEUP: return 0x21;      // VK_PRIOR
    case SDL_SCANCODE_PAGEDOWN: return 0x22;    // VK_NEXT
    case SDL_SCANCODE_END: return 0x23;         // VK_END
    case SDL_SCANCODE_HOME: return 0x24;        // VK_HOME
    case SDL_SCANCODE_LEFT: return 0x25;        // VK_LEFT
    case SDL_SCANCODE_UP: return 0x26;          // VK_UP
    case SDL_SCANCODE_RIGHT: return 0x27;       // VK_RIGHT
    case SDL_SCANCODE_DOWN: return 0x28;        // VK_DOWN
    case SDL_SCANCODE_PRINTSCREEN: return 0x2C; // VK_SNAPSHOT
    case SDL_SCANCODE_INSERT: return 0x2D;      // VK_INSERT
    case SDL_SCANCODE_DELETE: return 0x2E;      // VK_DELETE
    case SDL_SCANCODE_LGUI: return 0x5B;        // VK_LWIN
    case SDL_SCANCODE_RGUI: return 0x5C;        // VK_RWIN
    case SDL_SCANCODE_APPLICATION: return 0x5D; // VK_APPS
    case SDL_SCANCODE_KP_0: return 0x60;        // VK_NUMPAD0
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A; // VK_MULTIPLY
    case SDL_SCANCODE_KP_PLUS: return 0x6B;     // VK_ADD
    case SDL_SCANCODE_KP_COMMA: return 0x6C;    // VK_SEPARATOR
    case SDL_SCANCODE_KP_MINUS: return 0x6D;    // VK_SUBTRACT
    case SDL_SCANCODE_KP_PERIOD: return 0x6E;   // VK_DECIMAL
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;   // VK_DIVIDE
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x90; // VK_NUMLOCK
    case SDL_SCANCODE_SCROLLLOCK: return 0x91;  // VK_SCROLL
    case SDL_SCANCODE_SEMICOLON: return 0xBA;   // VK_OEM_1
    case SDL_SCANCODE_EQUALS: return 0xBB;      // VK_OEM_PLUS
    case SDL_SCANCODE_COMMA: return 0xBC;       // VK_OEM_COMMA
    case SDL_SCANCODE_MINUS: return 0xBD;       // VK_OEM_MINUS
    case SDL_SCANCODE_PERIOD: return 0xBE;      // VK_OEM_PERIOD
    case SDL_SCANCODE_SLASH: return 0xBF;       // VK_OEM_2
    case SDL_SCANCODE_GRAVE: return 0xC0;       // VK_OEM_3
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB; // VK_OEM_4
    case SDL_SCANCODE_BACKSLASH: return 0xDC;   // VK_OEM_5
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD; // VK_OEM_6
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;  // VK_OEM_7
    case SDL_SCANCODE_NONUSHASH: return 0xDC;   // VK_OEM_5: where ISO boards put '#'
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2; // VK_OEM_102
    default: return 0;
  }
}

}  // namespace backend
