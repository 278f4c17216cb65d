/* dinput.h - our own declaration of the part of DirectInput 8 that Korvane uses. */
#pragma once

#include "windows.h"

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif

/* Results. */
#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_GENERIC E_FAIL
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005L)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000CL)
#define DIERR_INPUTLOST ((HRESULT)0x8007001EL)
#define DIERR_ACQUIRED ((HRESULT)0x800700AAL)
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154L)
#define DI_BUFFEROVERFLOW S_FALSE
#define DIERR_NOTBUFFERED ((HRESULT)0x80040207L)
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY

/* Enumeration. */
#define DI8DEVCLASS_ALL 0
#define DI8DEVCLASS_DEVICE 1
#define DI8DEVCLASS_POINTER 2
#define DI8DEVCLASS_KEYBOARD 3
#define DI8DEVCLASS_GAMECTRL 4
#define DIEDFL_ATTACHEDONLY 0x00000001
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1
#define DI8DEVTYPE_JOYSTICK 0x14
#define DI8DEVTYPE_GAMEPAD 0x15

/* Cooperative levels. */
#define DISCL_EXCLUSIVE 0x00000001
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008

/* Property headers. */
#define DIPH_DEVICE 0
#define DIPH_BYOFFSET 1
#define DIPH_BYID 2

/* Properties. DirectInput names them by small integers dressed up as GUID
   references; binding a reference to an address that holds no GUID is
   undefined behaviour (a sanitizer stops at the first odd one), so here each
   is a GUID object of its own, holding its number. Callers only ever pass
   the names; the layer tells them apart by address. */
template <DWORD N>
inline const GUID DIPROP_OBJECT = {N, 0, 0, {0}};
#define MAKEDIPROP(prop) (DIPROP_OBJECT<(prop)>)
#define DIPROP_BUFFERSIZE MAKEDIPROP(1)
#define DIPROP_RANGE MAKEDIPROP(4)

typedef struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  CHAR tszInstanceName[260];
  CHAR tszProductName[260];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
} DIDEVICEINSTANCEA, *LPDIDEVICEINSTANCEA;
typedef const DIDEVICEINSTANCEA* LPCDIDEVICEINSTANCEA;
typedef BOOL(CALLBACK* LPDIENUMDEVICESCALLBACKA)(LPCDIDEVICEINSTANCEA, LPVOID);

typedef struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
} DIPROPHEADER;
typedef const DIPROPHEADER* LPCDIPROPHEADER;

typedef struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
} DIPROPRANGE;

typedef struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
} DIPROPDWORD;

/* One buffered change: the member of the record that changed (its byte
   offset), its new value, when (milliseconds on timeGetTime's clock) and
   the change's place among all devices' changes. */
typedef struct DIDEVICEOBJECTDATA {
  DWORD dwOfs;
  DWORD dwData;
  DWORD dwTimeStamp;
  DWORD dwSequence;
  UINT_PTR uAppData;
} DIDEVICEOBJECTDATA, *LPDIDEVICEOBJECTDATA;

/* GetDeviceData leaves what it reads in the buffer. */
#define DIGDD_PEEK 0x00000001
/* Where button n's changes are reported in the joystick formats. */
#define DIJOFS_BUTTON(n) (48 + (n))

typedef struct DIOBJECTDATAFORMAT {
  const GUID* pguid;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
} DIOBJECTDATAFORMAT;

typedef struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  DWORD dwDataSize;
  DWORD dwNumObjs;
  DIOBJECTDATAFORMAT* rgodf;
} DIDATAFORMAT;
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

/* The extended joystick record of the standard joystick format. */
typedef struct DIJOYSTATE2 {
  LONG lX, lY, lZ;
  LONG lRx, lRy, lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4]; /* hundredths of a degree clockwise from north; 0xFFFFFFFF centred */
  BYTE rgbButtons[128]; /* bit 7 set = pressed */
  LONG lVX, lVY, lVZ;
  LONG lVRx, lVRy, lVRz;
  LONG rglVSlider[2];
  LONG lAX, lAY, lAZ;
  LONG lARx, lARy, lARz;
  LONG rglASlider[2];
  LONG lFX, lFY, lFZ;
  LONG lFRx, lFRy, lFRz;
  LONG rglFSlider[2];
} DIJOYSTATE2;

/* The data format whose records are DIJOYSTATE2. */
extern const DIDATAFORMAT c_dfDIJoystick2;

extern const GUID IID_IDirectInput8A;
extern const GUID GUID_Joystick;

struct IDirectInputDevice8A : IUnknown {
  /* Only c_dfDIJoystick2 is understood; anything else is DIERR_INVALIDPARAM. */
  virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  /* DIPROP_RANGE by offset of an axis (or DIPH_DEVICE for all axes). */
  virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
  /* DI_OK, or S_FALSE when already acquired; DIERR_OTHERAPPHASPRIO while the
     window of an exclusive foreground device is not in front; DIERR_INPUTLOST
     while the device is unplugged. */
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  /* Takes a fresh sample. DIERR_NOTACQUIRED when not acquired, DIERR_INPUTLOST
     when acquisition was lost (unplugged or moved to the background). */
  virtual HRESULT Poll() = 0;
  virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
  /* Describes the device as enumeration offered it. info->dwSize must be
     sizeof(DIDEVICEINSTANCEA), else DIERR_INVALIDPARAM; E_POINTER for null. */
  virtual HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA info) = 0;
  /* The changes buffered since the last read, oldest first, once
     DIPROP_BUFFERSIZE gave the device a buffer (set while not acquired; a
     buffer holds that many changes and loses newer ones once full). Up to
     *inOut into data (data may be null: the changes are counted, and
     dropped unless DIGDD_PEEK); *inOut gets how many. DI_BUFFEROVERFLOW
     when changes were lost since the last read; DIERR_NOTACQUIRED before
     Acquire, DIERR_INPUTLOST once acquisition was lost, DIERR_NOTBUFFERED
     without a buffer. */
  virtual HRESULT GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, DWORD* inOut, DWORD flags) = 0;
};
typedef IDirectInputDevice8A* LPDIRECTINPUTDEVICE8A;

struct IDirectInput8A : IUnknown {
  /* Offers each attached game controller in the system's order until the
     callback answers DIENUM_STOP. */
  virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                              DWORD flags) = 0;
  virtual HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN outer) = 0;
};

/* Creates the DirectInput object; DIERR_NOINTERFACE for any other IID. */
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out,
                           LPUNKNOWN outer);
