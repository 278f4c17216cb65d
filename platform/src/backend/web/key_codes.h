// key_codes.h - a browser key's position name (KeyboardEvent.code) as the USB keyboard usage of that position.
#pragma once

namespace backend {

// The USB HID keyboard usage (page 7) of the key a browser names by its
// position, such as "KeyQ", "Digit1" or "ShiftLeft", or 0 for a name not in
// the table or a null name. The USB usages are the numbers SDL uses for its
// scancodes, so VirtualKeyFromScancode (key_map.h) turns the result into the
// same virtual-key code the native program reports for that key.
int UsbUsageFromKeyCode(const char* code);

}  // namespace backend
