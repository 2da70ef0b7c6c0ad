// The GDI subset the preview window paints with (gdi32): a bitmap resource selected into a
// memory context and copied into the window unscaled.
#pragma once

#include "types.h"
#include "user.h"

#define SRCCOPY 0x00CC0020u

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((WORD)((BYTE)(g))) << 8) | (((DWORD)(BYTE)(b)) << 16)))

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// What GetObjectA reports for a bitmap. Bitmaps of the layer are 32 bits per pixel, top-down;
// bmBits is null (the pixels are not exposed).
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Returns the object that was selected before (a context starts with a 1 x 1 bitmap).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A device-independent bitmap resource (RT_BITMAP) of the module: 1, 4, 8, 24 or 32 bits per
// pixel, uncompressed, with or without the file header.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
