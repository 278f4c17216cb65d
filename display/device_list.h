// device_list.h - the controller page's list of attached controllers and the force-feedback test's line.
#pragma once

#include <windows.h>
#include <ddraw.h>

// The band the list takes, below the page's left column and above its
// bottom rows; it is cleared to white first, as the bottom slots' sprites
// would make the text unreadable. Two rows a controller, up to
// DEVICE_LIST_SHOWN of them (those around the one in use), below a title row
// that names F2 and F3; the force-feedback line last.
const int DEVICE_LIST_TOP = 283;
const int DEVICE_LIST_BOTTOM = 410;
const int DEVICE_LIST_TITLE_Y = 283;
const int DEVICE_LIST_FIRST_Y = 298;  // then one controller every two rows
const int DEVICE_LIST_ROW_STEP = 15;
const int DEVICE_LIST_SHOWN = 3;
const int DEVICE_LIST_FORCE_Y = 388;
const DWORD DEVICE_LIST_COLOUR = 0xFFFFFF;

// Whether the band is drawn at all: once the list was taken and something
// is attached, or F2 or F3 was pressed.
bool DeviceListShown();
// The band's white fill; the surface must not have its device context out.
void DrawDeviceListFills(IDirectDrawSurface7* surface);
// The list's text, with the font selected into dc.
void DrawDeviceListText(HDC dc);
// The text of row 0 (first) or 1 (second) of a listed controller, as drawn.
void DeviceEntryText(int place, int row, char* out, size_t size);
// The force-feedback line, as drawn.
void ForceLineText(char* out, size_t size);
