// key_codes.cpp - KeyboardEvent.code names to USB HID keyboard usages.
#include "key_codes.h"

#include <cstring>

namespace backend {
namespace {

struct NamedUsage {
  const char* code;
  int usage;
};

// The names the browser gives each position and the usage of that position
// in the USB HID usage tables (keyboard page). Letters and digits are
// handled by rule below; this lists everything else a keyboard has.
constexpr NamedUsage NAMED[] = {
    {"Enter", 0x28},          {"Escape", 0x29},        {"Backspace", 0x2A},
    {"Tab", 0x2B},            {"Space", 0x2C},         {"Minus", 0x2D},
    {"Equal", 0x2E},          {"BracketLeft", 0x2F},   {"BracketRight", 0x30},
    {"Backslash", 0x31},      {"IntlHash", 0x32},      {"Semicolon", 0x33},
    {"Quote", 0x34},          {"Backquote", 0x35},     {"Comma", 0x36},
    {"Period", 0x37},         {"Slash", 0x38},         {"CapsLock", 0x39},
    {"PrintScreen", 0x46},    {"ScrollLock", 0x47},    {"Pause", 0x48},
    {"Insert", 0x49},         {"Home", 0x4A},          {"PageUp", 0x4B},
    {"Delete", 0x4C},         {"End", 0x4D},           {"PageDown", 0x4E},
    {"ArrowRight", 0x4F},     {"ArrowLeft", 0x50},     {"ArrowDown", 0x51},
    {"ArrowUp", 0x52},        {"NumLock", 0x53},       {"NumpadDivide", 0x54},
    {"NumpadMultiply", 0x55}, {"NumpadSubtract", 0x56}, {"NumpadAdd", 0x57},
    {"NumpadEnter", 0x58},    {"Numpad0", 0x62},       {"NumpadDecimal", 0x63},
    {"IntlBackslash", 0x64},  {"ContextMenu", 0x65},   {"NumpadEqual", 0x67},
    {"NumpadComma", 0x85},    {"ControlLeft", 0xE0},   {"ShiftLeft", 0xE1},
    {"AltLeft", 0xE2},        {"MetaLeft", 0xE3},      {"ControlRight", 0xE4},
    {"ShiftRight", 0xE5},     {"AltRight", 0xE6},      {"MetaRight", 0xE7},
    // Older browsers' names for the two system keys.
    {"OSLeft", 0xE3},         {"OSRight", 0xE7},
};

// The number after a prefix, as in "F12" or "Numpad7"; -1 when the rest is
// not a plain decimal number.
int NumberAfter(const char* code, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (std::strncmp(code, prefix, n) != 0 || code[n] == 0) return -1;
  int value = 0;
  for (const char* p = code + n; *p; ++p) {
    if (*p < '0' || *p > '9' || value > 99) return -1;
    value = value * 10 + (*p - '0');
  }
  return value;
}

}  // namespace

int UsbUsageFromKeyCode(const char* code) {
  if (!code) return 0;
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0)
    return 0x04 + (code[3] - 'A');
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0)
    return code[5] == '0' ? 0x27 : 0x1E + (code[5] - '1');
  int f = NumberAfter(code, "F");
  if (f >= 1 && f <= 12) return 0x3A + (f - 1);
  if (f >= 13 && f <= 24) return 0x68 + (f - 13);
  int pad = NumberAfter(code, "Numpad");
  if (pad >= 1 && pad <= 9) return 0x59 + (pad - 1);
  for (const NamedUsage& named : NAMED)
    if (std::strcmp(code, named.code) == 0) return named.usage;
  return 0;
}

}  // namespace backend
