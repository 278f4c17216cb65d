/* dinput.h - our own declaration of the part of DirectInput 8 that Korvane uses. */
#pragma once

#include "windows.h"

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif

typedef DWORD* LPDWORD;
#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif

/* Results. */
#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DI_DOWNLOADSKIPPED ((HRESULT)0x00000003L)
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_GENERIC E_FAIL
#define DIERR_OTHERAPPHASPRIO ((HRESULT)0x80070005L)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000CL)
#define DIERR_INPUTLOST ((HRESULT)0x8007001EL)
#define DIERR_ACQUIRED ((HRESULT)0x800700AAL)
#define DIERR_DEVICENOTREG ((HRESULT)0x80040154L)
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_READONLY ((HRESULT)0x80070005L)
#define DIERR_NOTINITIALIZED ((HRESULT)0x80070015L)
#define DIERR_INCOMPLETEEFFECT ((HRESULT)0x80040206L)
#define DIERR_NOTEXCLUSIVEACQUIRED ((HRESULT)0x80040205L)
#define DIERR_NOTDOWNLOADED ((HRESULT)0x80040203L)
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
#define DIEDFL_FORCEFEEDBACK 0x00000100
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
#define DIPROP_AUTOCENTER MAKEDIPROP(9)
#define DIPROP_VIDPID MAKEDIPROP(24)
#define DIPROPAUTOCENTER_OFF 0
#define DIPROPAUTOCENTER_ON 1

/* Device capabilities. */
#define DIDC_ATTACHED 0x00000001
#define DIDC_POLLEDDEVICE 0x00000002
#define DIDC_EMULATED 0x00000004
#define DIDC_POLLEDDATAFORMAT 0x00000008
#define DIDC_FORCEFEEDBACK 0x00000100

/* Effects: durations and times are in microseconds, magnitudes and gains in
   0..DI_FFNOMINALMAX. */
#define DI_FFNOMINALMAX 10000
#define DI_SECONDS 1000000
#define DIEFF_OBJECTIDS 0x00000001
#define DIEFF_OBJECTOFFSETS 0x00000002
#define DIEFF_CARTESIAN 0x00000010
#define DIEFF_POLAR 0x00000020
#define DIEFF_SPHERICAL 0x00000040
#define DIEP_DURATION 0x00000001
#define DIEP_SAMPLEPERIOD 0x00000002
#define DIEP_GAIN 0x00000004
#define DIEP_TRIGGERBUTTON 0x00000008
#define DIEP_TRIGGERREPEATINTERVAL 0x00000010
#define DIEP_AXES 0x00000020
#define DIEP_DIRECTION 0x00000040
#define DIEP_ENVELOPE 0x00000080
#define DIEP_TYPESPECIFICPARAMS 0x00000100
#define DIEP_STARTDELAY 0x00000200
#define DIEP_ALLPARAMS_DX5 0x000001FF
#define DIEP_ALLPARAMS 0x000003FF
#define DIEP_START 0x20000000
#define DIEP_NORESTART 0x40000000
#define DIEP_NODOWNLOAD 0x80000000
#define DIES_SOLO 0x00000001
#define DIES_NODOWNLOAD 0x80000000
#define DIEGES_PLAYING 0x00000001
#define DIEB_NOTRIGGER 0xFFFFFFFF
#define DIJOFS_X 0
#define DIJOFS_Y 4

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
typedef DIPROPHEADER* LPDIPROPHEADER;

typedef struct DIDEVCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
} DIDEVCAPS, *LPDIDEVCAPS;

typedef struct DIENVELOPE {
  DWORD dwSize;
  DWORD dwAttackLevel;
  DWORD dwAttackTime;
  DWORD dwFadeLevel;
  DWORD dwFadeTime;
} DIENVELOPE, *LPDIENVELOPE;

typedef struct DICONSTANTFORCE {
  LONG lMagnitude;
} DICONSTANTFORCE;

typedef struct DIPERIODIC {
  DWORD dwMagnitude;
  LONG lOffset;
  DWORD dwPhase; /* hundredths of a degree */
  DWORD dwPeriod;
} DIPERIODIC;

typedef struct DIEFFECT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDuration; /* INFINITE: until stopped */
  DWORD dwSamplePeriod;
  DWORD dwGain;
  DWORD dwTriggerButton;
  DWORD dwTriggerRepeatInterval;
  DWORD cAxes;
  DWORD* rgdwAxes;
  LONG* rglDirection;
  LPDIENVELOPE lpEnvelope;
  DWORD cbTypeSpecificParams;
  LPVOID lpvTypeSpecificParams;
  DWORD dwStartDelay;
} DIEFFECT, *LPDIEFFECT;
typedef const DIEFFECT* LPCDIEFFECT;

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
/* Ours offers no mouse device: CreateDevice answers DIERR_DEVICENOTREG. */
extern const GUID GUID_SysMouse;
extern const GUID GUID_ConstantForce;
extern const GUID GUID_Sine;

struct IDirectInputEffect : IUnknown {
  /* Changes the parameters named by flags (DIEP_*); with DIEP_START the
     effect (re)starts as well. */
  virtual HRESULT SetParameters(LPCDIEFFECT effect, DWORD flags) = 0;
  /* Plays the effect iterations times (INFINITE: until stopped); DIES_SOLO
     stops the device's other effects first. */
  virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
  virtual HRESULT Stop() = 0;
  /* DIEGES_PLAYING while it plays. */
  virtual HRESULT GetEffectStatus(LPDWORD flags) = 0;
  virtual HRESULT Download() = 0;
  /* Stops it and takes it off the device; Download or Start puts it back. */
  virtual HRESULT Unload() = 0;
};
typedef IDirectInputEffect* LPDIRECTINPUTEFFECT;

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
  /* DIPROP_RANGE by offset, DIPROP_VIDPID (vendor id in the low word, product
     id in the high word) and DIPROP_AUTOCENTER. DIERR_UNSUPPORTED for an
     identity or a centring the device does not have. */
  virtual HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) = 0;
  /* Axes, buttons, POVs and DIDC_FORCEFEEDBACK; caps->dwSize must be
     sizeof(DIDEVCAPS). */
  virtual HRESULT GetCapabilities(LPDIDEVCAPS caps) = 0;
  /* GUID_ConstantForce or GUID_Sine; DIERR_UNSUPPORTED on a device without
     force feedback. With lpParams complete the effect is downloaded. */
  virtual HRESULT CreateEffect(REFGUID effect, LPCDIEFFECT params, LPDIRECTINPUTEFFECT* out,
                               LPUNKNOWN outer) = 0;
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
     callback answers DIENUM_STOP; with DIEDFL_FORCEFEEDBACK only those that
     have force feedback. A controller's guidInstance stays the same while it
     stays plugged in. */
  virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                              DWORD flags) = 0;
  virtual HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN outer) = 0;
};

/* Creates the DirectInput object; DIERR_NOINTERFACE for any other IID. */
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out,
                           LPUNKNOWN outer);
