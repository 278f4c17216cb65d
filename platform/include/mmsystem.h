/* mmsystem.h - the multimedia millisecond clock (winmm). */
#pragma once

#include "win/types.h"

/* Milliseconds on the same clock as GetTickCount, wrapping at 2^32. */
DWORD timeGetTime(void);
