// key_table.h - the one translation from a key's position to the Windows virtual-key code the game sees.
#pragma once

namespace backend {

// A key's position as its USB HID keyboard usage (usage page 7: 0x04 is the
// key under A on a US board, 0xE0 left Ctrl). Every back-end names keys by
// position: SDL's scancodes are these numbers, and the browser's
// KeyboardEvent.code names map onto them.
//
// The Windows virtual-key code for that position, or 0 for a key the game
// has no code for. Keys are named as on a US keyboard, so the key left of W
// is 'Q' on every layout. Left and right Shift, Ctrl and Alt give the
// generic VK_SHIFT, VK_CONTROL and VK_MENU, as WM_KEYDOWN carries them.
int VirtualKeyFromUsbUsage(int usage);

}  // namespace backend
