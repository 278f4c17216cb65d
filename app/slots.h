// slots.h - where each side's target stands in its three slots, written once for the game and its tests.
#pragma once

#include <windows.h>

// Top-left corners of the target sprite in screen pixels; index 0 is the top
// slot, 1 the middle, 2 the bottom. The mallets are drawn beside these.
constexpr POINT LEFT_SLOT_POSITIONS[3] = {{209, 70}, {179, 190}, {209, 310}};
constexpr POINT RIGHT_SLOT_POSITIONS[3] = {{370, 70}, {400, 190}, {370, 310}};
