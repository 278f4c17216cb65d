/* win/gdi.h - device contexts, bitmaps, pixels and text (gdi32), and LoadImage (user32). */
#pragma once

#include "types.h"

#define SRCCOPY 0x00CC0020
#define TRANSPARENT 1
#define OPAQUE 2
#define CLR_INVALID 0xFFFFFFFF

#define IMAGE_BITMAP 0
#define LR_LOADFROMFILE 0x00000010
#define LR_CREATEDIBSECTION 0x00002000

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define ANSI_CHARSET 0
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO;

/* Device contexts. A memory context starts with a 1x1 bitmap selected; the
   bitmap selected into it is where it draws. NULL when it cannot be made. */
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
/* Selects a bitmap or font; returns what it replaces, NULL on failure. */
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
/* Frees a bitmap or font. FALSE for an unknown handle or one still selected. */
BOOL DeleteObject(HGDIOBJ object);
/* For a bitmap with size >= sizeof(BITMAP): fills it and returns its size;
   0 otherwise. The layer keeps every bitmap as 32-bit top-down rows;
   bmBitsPixel reports the depth it was made from. */
int GetObjectA(HGDIOBJ object, int size, LPVOID out);

/* A DIB section of 16, 24 or 32 bits per pixel, BI_RGB. Where the layer
   differs from Windows: whatever the depth asked for, *bits points at rows of
   32-bit 0x00RRGGBB pixels, top row first, and colours are kept exactly (a
   16-bit section on Windows holds 5-5-5 words and rounds). */
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
/* A bitmap resource (integer id or name) of the module, or with
   LR_LOADFROMFILE a .bmp file; NULL when there is none or it cannot be read. */
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

/* SRCCOPY only; scales by nearest pixel when the sizes differ, mirrors on
   negative sizes, clips to both contexts. */
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw,
                int sh, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
/* CLR_INVALID outside the drawing surface. */
COLORREF GetPixel(HDC dc, int x, int y);
/* Returns the colour really stored (after conversion to the surface's format). */
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

/* A font of the nearest face; a positive height is the character cell's,
   a negative one the em's. Rendering happens on first use. */
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
/* Writes the text with its character cell's top left at (x, y). */
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
