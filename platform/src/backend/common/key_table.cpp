// key_table.cpp - USB keyboard usages to Windows virtual-key codes.
#include "backend/common/key_table.h"

namespace backend {
namespace {

struct KeyPair {
  int usage;
  int vk;
};

// What the ranges in VirtualKeyFromUsbUsage leave out. Left: the usage,
// right: the virtual key and its name.
constexpr KeyPair KEYS[] = {
    {0x27, '0'},
    {0x28, 0x0D},  // Enter: VK_RETURN
    {0x58, 0x0D},  // keypad Enter: VK_RETURN, as Windows reports it
    {0x29, 0x1B},  // VK_ESCAPE
    {0x2A, 0x08},  // Backspace: VK_BACK
    {0x2B, 0x09},  // VK_TAB
    {0x2C, 0x20},  // VK_SPACE
    {0xE1, 0x10},  // left Shift: VK_SHIFT
    {0xE5, 0x10},  // right Shift: VK_SHIFT
    {0xE0, 0x11},  // left Ctrl: VK_CONTROL
    {0xE4, 0x11},  // right Ctrl: VK_CONTROL
    {0xE2, 0x12},  // left Alt: VK_MENU
    {0xE6, 0x12},  // right Alt: VK_MENU
    {0x48, 0x13},  // VK_PAUSE
    {0x39, 0x14},  // Caps Lock: VK_CAPITAL
    {0x4B, 0x21},  // Page Up: VK_PRIOR
    {0x4E, 0x22},  // Page Down: VK_NEXT
    {0x4D, 0x23},  // VK_END
    {0x4A, 0x24},  // VK_HOME
    {0x50, 0x25},  // VK_LEFT
    {0x52, 0x26},  // VK_UP
    {0x4F, 0x27},  // VK_RIGHT
    {0x51, 0x28},  // VK_DOWN
    {0x46, 0x2C},  // Print Screen: VK_SNAPSHOT
    {0x49, 0x2D},  // VK_INSERT
    {0x4C, 0x2E},  // VK_DELETE
    {0xE3, 0x5B},  // left system key: VK_LWIN
    {0xE7, 0x5C},  // right system key: VK_RWIN
    {0x65, 0x5D},  // menu key: VK_APPS
    {0x62, 0x60},  // keypad 0: VK_NUMPAD0
    {0x55, 0x6A},  // keypad *: VK_MULTIPLY
    {0x57, 0x6B},  // keypad +: VK_ADD
    {0x85, 0x6C},  // keypad comma: VK_SEPARATOR
    {0x56, 0x6D},  // keypad -: VK_SUBTRACT
    {0x63, 0x6E},  // keypad .: VK_DECIMAL
    {0x54, 0x6F},  // keypad /: VK_DIVIDE
    {0x53, 0x90},  // Num Lock: VK_NUMLOCK
    {0x47, 0x91},  // Scroll Lock: VK_SCROLL
    {0x33, 0xBA},  // ;  VK_OEM_1
    {0x2E, 0xBB},  // =  VK_OEM_PLUS
    {0x36, 0xBC},  // ,  VK_OEM_COMMA
    {0x2D, 0xBD},  // -  VK_OEM_MINUS
    {0x37, 0xBE},  // .  VK_OEM_PERIOD
    {0x38, 0xBF},  // /  VK_OEM_2
    {0x35, 0xC0},  // `  VK_OEM_3
    {0x2F, 0xDB},  // [  VK_OEM_4
    {0x31, 0xDC},  // \  VK_OEM_5
    {0x30, 0xDD},  // ]  VK_OEM_6
    {0x34, 0xDE},  // '  VK_OEM_7
    {0x32, 0xDC},  // where ISO boards put '#': VK_OEM_5
    {0x64, 0xE2},  // the extra key beside left Shift on ISO boards: VK_OEM_102
};

}  // namespace

// Positions rather than symbols: on Windows a letter key's code follows the
// layout, here it follows the key's place, so the game's Q/A/Z columns sit
// under the same fingers on AZERTY or QWERTZ. The layer reports the same
// code for the same key whatever layout the desktop has.
int VirtualKeyFromUsbUsage(int usage) {
  if (usage >= 0x04 && usage <= 0x1D) return 'A' + (usage - 0x04);
  if (usage >= 0x1E && usage <= 0x26) return '1' + (usage - 0x1E);
  if (usage >= 0x3A && usage <= 0x45) return 0x70 + (usage - 0x3A);  // F1..F12: VK_F1..
  if (usage >= 0x68 && usage <= 0x73) return 0x7C + (usage - 0x68);  // F13..F24: VK_F13..
  if (usage >= 0x59 && usage <= 0x61) return 0x61 + (usage - 0x59);  // keypad 1..9: VK_NUMPAD1..
  for (const KeyPair& k : KEYS)
    if (k.usage == usage) return k.vk;
  return 0;
}

}  // namespace backend
