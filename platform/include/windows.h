/* windows.h - our own declaration of the part of Win32 that Korvane uses. */
#pragma once

#include "win/types.h"
#include "win/com.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/gdi.h"
#include "mmsystem.h"
