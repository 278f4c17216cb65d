/* win/kernel.h - module handle, clock, debugger output and string length (kernel32). */
#pragma once

#include "types.h"

/* With no name: the running program's instance handle, never NULL. A name
   gives NULL: the program loads no other module. */
HMODULE GetModuleHandleA(LPCSTR name);
/* Milliseconds since the layer started, wrapping at 2^32. */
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

#define GetModuleHandle GetModuleHandleA
#define OutputDebugString OutputDebugStringA
#define lstrlen lstrlenA

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
