// key_map_test.cpp - SDL key positions become the Windows virtual-key codes the game expects.
#include "backend/sdl/key_map.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace backend {
namespace {

// Checks VirtualKeyFromScancode against a table of expected Windows codes, then against runs of
// letters and digits. Left and right modifiers share one code, as do the two Enter keys, while
// keypad digits stay apart from the main row. Keys without a mapping give 0.
TEST(KeyMap, RepresentativeKeys) {
  const struct {
    SDL_Scancode scancode;
    int vk;
  } cases[] = {
      {SDL_SCANCODE_A, 'A'},          {SDL_SCANCODE_Q, 'Q'},       {SDL_SCANCODE_Z, 'Z'},
      {SDL_SCANCODE_0, '0'},          {SDL_SCANCODE_1, '1'},       {SDL_SCANCODE_9, '9'},
      {SDL_SCANCODE_ESCAPE, 0x1B},    {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_KP_ENTER, 0x0D},
      {SDL_SCANCODE_SPACE, 0x20},     {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_TAB, 0x09},
      {SDL_SCANCODE_LEFT, 0x25},      {SDL_SCANCODE_UP, 0x26},     {SDL_SCANCODE_RIGHT, 0x27},
      {SDL_SCANCODE_DOWN, 0x28},      {SDL_SCANCODE_F1, 0x70},     {SDL_SCANCODE_F4, 0x73},
      {SDL_SCANCODE_F10, 0x79},       {SDL_SCANCODE_F12, 0x7B},    {SDL_SCANCODE_LSHIFT, 0x10},
      {SDL_SCANCODE_RSHIFT, 0x10},    {SDL_SCANCODE_LCTRL, 0x11},  {SDL_SCANCODE_RCTRL, 0x11},
      {SDL_SCANCODE_LALT, 0x12},      {SDL_SCANCODE_RALT, 0x12},   {SDL_SCANCODE_INSERT, 0x2D},
      {SDL_SCANCODE_DELETE, 0x2E},    {SDL_SCANCODE_HOME, 0x24},   {SDL_SCANCODE_END, 0x23},
      {SDL_SCANCODE_PAGEUP, 0x21},    {SDL_SCANCODE_PAGEDOWN, 0x22}, {SDL_SCANCODE_KP_0, 0x60},
      {SDL_SCANCODE_KP_5, 0x65},      {SDL_SCANCODE_KP_9, 0x69},   {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
      {SDL_SCANCODE_KP_MINUS, 0x6D},  {SDL_SCANCODE_KP_DIVIDE, 0x6F}, {SDL_SCANCODE_SEMICOLON, 0xBA},
      {SDL_SCANCODE_EQUALS, 0xBB},    {SDL_SCANCODE_COMMA, 0xBC},  {SDL_SCANCODE_MINUS, 0xBD},
      {SDL_SCANCODE_PERIOD, 0xBE},    {SDL_SCANCODE_SLASH, 0xBF},  {SDL_SCANCODE_GRAVE, 0xC0},
      {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC},
      {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE},
      {SDL_SCANCODE_UNKNOWN, 0},      {SDL_SCANCODE_MUTE, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.vk) << SDL_GetScancodeName(c.scancode);
}

TEST(KeyMap, EveryLetterAndDigitIsItsCharacter) {
  // Relies on SDL numbering A to Z consecutively, as Windows codes do: i = 25 compares
  // SDL_SCANCODE_Z with 'Z'. A failure here that spares the table above points to a key the table
  // does not list.
  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(VirtualKeyFromScancode(SDL_SCANCODE_A + i), 'A' + i);
  // Stops at 9 because SDL places the scancode for 0 after 9, whereas the character '0' comes
  // before '1'. Going one further would compare with ':'; the zero key is covered by the table.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(VirtualKeyFromScancode(SDL_SCANCODE_1 + i), '1' + i);
}

}  // namespace
}  // namespace backend
