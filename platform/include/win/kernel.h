/* win/kernel.h - module handle, clock, debugger output and string length (kernel32). */
#pragma once

#include "types.h"

/* With no name: the running program's instance handle, never NULL. A name
   gives NULL: the program loads no other module. */
HMODULE GetModuleHandleA(LPCSTR name);
/* Milliseconds of the back-end's monotonic clock (on the SDL back-end, since the
   machine started, as on Windows), wrapping at 2^32. */
DWORD GetTickCount(void);
/* Writes the text to standard error, where a debugger would show it. */
void OutputDebugStringA(LPCSTR text);
/* Length of a zero-terminated string; 0 for NULL. */
int lstrlenA(LPCSTR text);
/* Error codes the layer sets. */
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DEVICE_NOT_CONNECTED 1167 /* there is no display to put a window on */
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_CLASS_ALREADY_EXISTS 1410
DWORD GetLastError(void);
void SetLastError(DWORD code);
/* The text of an error code, from the system (FORMAT_MESSAGE_FROM_SYSTEM, with
   FORMAT_MESSAGE_IGNORE_INSERTS; nothing else is offered), into buffer of size
   bytes, zero-terminated. For the error the layer set last, the text says what
   really went wrong (for a missing display, the display's own reason). Returns
   the length without the terminator, 0 when the flags are not offered or the
   buffer is too small. */
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     void* arguments);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
