// Windows base types with their 32-bit Windows sizes.
#pragma once

#include <cstddef>
#include <cstdint>

// Gives the Windows type names fixed-width or pointer-width definitions, so code written for
// Windows keeps its field sizes on a platform where long may be 8 bytes. Integers that may carry a
// pointer (WPARAM, LPARAM, the _PTR types) follow the pointer width, while DWORD and LONG stay at
// 32 bits and would cut a 64-bit pointer.
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int32_t HRESULT;
typedef int32_t BOOL;
typedef int32_t INT;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint32_t ULONG;
typedef char CHAR;
// Two bytes, as in UTF-16; wchar_t is 4 bytes on Linux, so L"" literals do not convert to LPCWSTR.
typedef char16_t WCHAR;
typedef float FLOAT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef intptr_t LONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;

#define WINAPI
#define CALLBACK
#define APIENTRY

// Handles are opaque pointers to layer objects; each kind is its own type.
#define FENMARROW_DECLARE_HANDLE(name) \
  struct name##__ {                    \
    int unused;                        \
  };                                   \
  typedef struct name##__* name

typedef void* HANDLE;
// A distinct struct pointer per kind makes the compiler reject an HWND passed as an HKEY; any of
// them still converts implicitly to the void* HANDLE.
FENMARROW_DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
FENMARROW_DECLARE_HANDLE(HWND);
FENMARROW_DECLARE_HANDLE(HRSRC);
FENMARROW_DECLARE_HANDLE(HKEY);
FENMARROW_DECLARE_HANDLE(HDC);
FENMARROW_DECLARE_HANDLE(HMONITOR);
FENMARROW_DECLARE_HANDLE(HMENU);
FENMARROW_DECLARE_HANDLE(HICON);
FENMARROW_DECLARE_HANDLE(HBITMAP);
FENMARROW_DECLARE_HANDLE(HBRUSH);
typedef HICON HCURSOR;
typedef void* HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef WORD ATOM;
typedef DWORD COLORREF;

// Any exported function; callers cast it to the type they know it has.
typedef INT_PTR(WINAPI* FARPROC)();

#define TRUE 1
#ifndef NULL
#define NULL 0
#endif
#define FALSE 0

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
// The cast turns the set top bit into a negative value, which is what FAILED tests.
#define E_FAIL ((HRESULT)0x80004005)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
// S_FALSE (1) counts as success too, so comparing with S_OK is a stricter test.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | (((WORD)((BYTE)(hi))) << 8)))
// Widening to DWORD before the shift keeps a high word of 0x8000 or more out of int's sign bit;
// MAKELONG(0x5678, 0x1234) is 0x12345678.
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// The mask drops bits 32 and up, including sign extension from a negative LONG.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))


static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(BOOL) == 4 && sizeof(WORD) == 2);
static_assert(sizeof(WCHAR) == 2);
