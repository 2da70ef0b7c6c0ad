// The GDI subset of the preview (gdi32): bitmaps from the program's resources, memory
// contexts, window contexts from BeginPaint, and SRCCOPY copies between them. Pixels are
// 0x00RRGGBB, top row first.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "Debug.h"
#include "LayerTesting.h"
#include "WindowObjects.h"

namespace {

// Every handle is a pointer to a GdiObject, and Object checks it against the live set, the stock
// brushes and the default bitmap before anything reads it. Drawing calls turn a handle into a
// context with Context, then into raw pixels with SurfaceOf: a memory context draws on its
// selected bitmap, a window context on the pixel buffer kept by its Window. Window drawing reaches
// the screen in ReleaseDC, so each GetDC or BeginPaint needs its ReleaseDC or EndPaint.
enum class Kind { Bitmap, Brush, MemoryDC, WindowDC };

// One struct serves all kinds; only the fields grouped under its own kind mean anything.
struct GdiObject {
  Kind kind = Kind::Bitmap;
  explicit GdiObject(Kind k) : kind(k) {}
  // Bitmap
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  // Brush
  uint32_t colour = 0;
  bool hollow = false;
  // Contexts
  GdiObject* selected = nullptr;  // memory context: its bitmap
  HWND window = nullptr;          // window context
};

// Owns the objects made by NewObject. The static brushes and default bitmap are never entered,
// which is why DeleteObject refuses them.
std::unordered_set<GdiObject*> g_objects;

GdiObject Brush(uint32_t colour, bool hollow = false) {
  GdiObject brush(Kind::Brush);
  brush.colour = colour;
  brush.hollow = hollow;
  return brush;
}
GdiObject DefaultBitmap() {
  GdiObject bitmap(Kind::Bitmap);
  bitmap.width = bitmap.height = 1;
  bitmap.pixels = {0};
  return bitmap;
}

// The order is that of the stock indices, WHITE_BRUSH (0) to NULL_BRUSH (5), because
// GetStockObject indexes straight into it.
GdiObject g_stockBrushes[] = {Brush(0xFFFFFF), Brush(0xC0C0C0), Brush(0x808080),
                              Brush(0x404040), Brush(0x000000), Brush(0x000000, true)};
// What a new memory context holds until a bitmap is selected.
GdiObject g_defaultBitmap = DefaultBitmap();

// Compares addresses only, so an unknown or already deleted handle gives null without being
// dereferenced.
GdiObject* Object(HGDIOBJ handle) {
  auto* object = static_cast<GdiObject*>(handle);
  if (g_objects.count(object) != 0) return object;
  for (GdiObject& stock : g_stockBrushes)
    if (&stock == object) return object;
  if (object == &g_defaultBitmap) return object;
  return nullptr;
}

GdiObject* Context(HDC dc) {
  GdiObject* object = Object(dc);
  return object != nullptr && (object->kind == Kind::MemoryDC || object->kind == Kind::WindowDC) ? object : nullptr;
}

// The pixels a context draws on: the selected bitmap, or the window's GDI surface.
struct Surface {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// The window is looked up anew on each call, so one destroyed since GetDC gives an empty surface
// instead of a dangling pointer. The returned pointer holds only until the pixel vector is next
// resized.
Surface SurfaceOf(GdiObject* dc) {
  if (dc->kind == Kind::MemoryDC) {
    GdiObject* b = dc->selected;
    return {b->pixels.data(), b->width, b->height};
  }
  platform::win32::Window* w = platform::win32::LookUp(dc->window);
  if (w == nullptr) return {};
  size_t needed = static_cast<size_t>(w->clientWidth) * static_cast<size_t>(w->clientHeight);
  // A buffer of another size is replaced by an all-black one; its old content is not carried over.
  if (w->pixels.size() != needed) w->pixels.assign(needed, 0);
  return {w->pixels.data(), w->clientWidth, w->clientHeight};
}

GdiObject* NewObject(Kind kind) {
  auto* object = new GdiObject(kind);
  g_objects.insert(object);
  return object;
}

// Assembled byte by byte, so the data needs no alignment and the host's byte order does not
// matter.
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A device-independent bitmap: optional file header, BITMAPINFOHEADER (or larger), palette,
// rows bottom-up unless the height is negative. Every read is checked against the data.
GdiObject* DecodeDib(const unsigned char* data, size_t size) {
  size_t offset = 0, pixelOffset = 0;
  // With the 14-byte file header, the pixel position is stored at byte 10 and counts from the
  // start of the data; without it, pixelOffset stays 0 and is worked out below.
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    offset = 14;
    pixelOffset = Le32(data + 10);
  }
  if (size < offset + 40) return nullptr;
  const unsigned char* h = data + offset;
  uint32_t headerSize = Le32(h);
  int32_t width = static_cast<int32_t>(Le32(h + 4)), height = static_cast<int32_t>(Le32(h + 8));
  uint16_t bits = Le16(h + 14);
  uint32_t compression = Le32(h + 16), colours = Le32(h + 32);
  // INT32_MIN is refused before std::abs, which cannot represent its positive value. The 16384
  // limit also bounds the size of the allocation below.
  if (headerSize < 40 || headerSize > size - offset || width <= 0 || height == 0 || height == INT32_MIN ||
      width > 16384 || std::abs(height) > 16384 || compression != 0) {
    WARN("win32", "unsupported bitmap (%dx%d, %u bits, compression %u)", width, height, bits, compression);
    return nullptr;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
  bool topDown = height < 0;
  int rows = std::abs(height);
  // A colour count of 0 means the full palette for the depth, for example 16 entries at 4 bits.
  size_t paletteEntries = bits <= 8 ? (colours != 0 ? colours : (1u << bits)) : 0;
  if (paletteEntries > 256) return nullptr;
  size_t paletteOffset = offset + headerSize;
  if (paletteOffset + paletteEntries * 4 > size) return nullptr;
  if (pixelOffset == 0) pixelOffset = paletteOffset + paletteEntries * 4;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
  // 32 bytes of which 30 hold pixels.
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // The first test keeps size - pixelOffset from wrapping below zero in the second.
  if (pixelOffset > size || stride * static_cast<size_t>(rows) > size - pixelOffset) return nullptr;

  // Nothing is allocated until all checks have passed, so the early returns have nothing to free.
  GdiObject* bitmap = NewObject(Kind::Bitmap);
  bitmap->width = width;
  bitmap->height = rows;
  bitmap->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
  const unsigned char* palette = data + paletteOffset;
  for (int y = 0; y < rows; ++y) {
    const unsigned char* row = data + pixelOffset + stride * static_cast<size_t>(topDown ? y : rows - 1 - y);
    uint32_t* out = bitmap->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      const unsigned char* bgr = nullptr;
      if (bits >= 24) {
        bgr = row + static_cast<size_t>(x) * (bits / 8);
      } else {
        size_t bit = static_cast<size_t>(x) * bits;
        // Pixels are packed from the high bits down. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shifted by 8 - 4 - 4 = 0, which is the low half.
        unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // A palette may be shorter than the depth allows; indices past its end take entry 0, which
        // always exists here.
        if (index >= paletteEntries) index = 0;
        bgr = palette + index * 4;
      }
      out[x] = static_cast<uint32_t>(bgr[2]) << 16 | static_cast<uint32_t>(bgr[1]) << 8 | bgr[0];
    }
  }
  return bitmap;
}

}  // namespace

// The pixels are decoded into a new object, so the caller frees the result with DeleteObject. A
// missing resource or an unsupported format gives null.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  HMODULE module = instance != nullptr ? instance : GetModuleHandleA(nullptr);
  HRSRC resource = FindResourceA(module, name, RT_BITMAP);
  if (resource == nullptr) return nullptr;
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
  return reinterpret_cast<HBITMAP>(DecodeDib(data, SizeofResource(module, resource)));
}

int GetObjectA(HGDIOBJ handle, int size, LPVOID buffer) {
  GdiObject* object = Object(handle);
  if (object == nullptr || object->kind != Kind::Bitmap) return 0;
  // A null buffer asks for the size needed.
  if (buffer == nullptr) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP info{};
  info.bmWidth = object->width;
  info.bmHeight = object->height;
  // Describes the decoded copy, 4 bytes per pixel without padding, whatever depth the resource
  // had.
  info.bmWidthBytes = object->width * 4;
  info.bmPlanes = 1;
  info.bmBitsPixel = 32;
  std::memcpy(buffer, &info, sizeof info);
  return sizeof(BITMAP);
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(g_stockBrushes))) return nullptr;
  return &g_stockBrushes[index];
}

HDC CreateCompatibleDC(HDC) {
  GdiObject* dc = NewObject(Kind::MemoryDC);
  // SurfaceOf reads selected without a null check, so a memory context must hold a bitmap from the
  // start.
  dc->selected = &g_defaultBitmap;
  return reinterpret_cast<HDC>(dc);
}

HDC GetDC(HWND window) {
  if (platform::win32::LookUp(window) == nullptr) return nullptr;
  GdiObject* dc = NewObject(Kind::WindowDC);
  dc->window = window;
  return reinterpret_cast<HDC>(dc);
}

// Frees the context only; a bitmap selected into it lives on and can then be deleted.
BOOL DeleteDC(HDC handle) {
  GdiObject* dc = Context(handle);
  if (dc == nullptr) return FALSE;
  g_objects.erase(dc);
  delete dc;
  return TRUE;
}

int ReleaseDC(HWND window, HDC dc) {
  GdiObject* context = Context(dc);
  if (context == nullptr || context->kind != Kind::WindowDC) return 0;
  // What was drawn shows now, as it would on a real window.
  platform::win32::Window* w = platform::win32::LookUp(window);
  // Virtual windows and those without an X window are not shown, but the context is still freed
  // below.
  if (w != nullptr && w->xWindow != 0 && !w->isVirtual)
    platform::win32::x11::Show(w->xWindow, w->pixels.data(), w->clientWidth, w->clientHeight);
  return DeleteDC(dc);
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  GdiObject* dc = Context(handle);
  GdiObject* selected = Object(object);
  if (dc == nullptr || selected == nullptr) return nullptr;
  if (selected->kind == Kind::Bitmap && dc->kind == Kind::MemoryDC) {
    // The previous bitmap goes back to the caller, who selects it again before deleting the new
    // one, since DeleteObject refuses a selected bitmap.
    GdiObject* previous = dc->selected;
    dc->selected = selected;
    return previous;
  }
  if (selected->kind == Kind::Brush) return GetStockObject(WHITE_BRUSH);  // brushes are passed to FillRect
  FIXME("win32", "selecting this object");
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ handle) {
  auto* object = static_cast<GdiObject*>(handle);
  // The set lookup comes first so that kind is read only from a live object. Contexts go through
  // DeleteDC instead.
  if (g_objects.count(object) == 0 || object->kind == Kind::MemoryDC || object->kind == Kind::WindowDC) return FALSE;
  // A bitmap still selected into a context stays until the context lets it go, as on Windows.
  for (GdiObject* other : g_objects)
    if (other->selected == object) return FALSE;
  g_objects.erase(object);
  delete object;
  return TRUE;
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  GdiObject* to = Context(destination);
  GdiObject* from = Context(source);
  if (to == nullptr || from == nullptr) return FALSE;
  if (rop != SRCCOPY) {
    FIXME("win32", "raster operation %#x", rop);
    return FALSE;
  }
  Surface d = SurfaceOf(to), s = SurfaceOf(from);
  if (d.pixels == nullptr || s.pixels == nullptr) return FALSE;
  // Clip the rectangle against both surfaces.
  for (int row = 0; row < height; ++row) {
    // Both positions advance together, so clipping keeps the picture aligned: with x = -5 and
    // sourceX = 0, the first five columns are skipped and source column 5 lands at 0.
    int dy = y + row, sy = sourceY + row;
    if (dy < 0 || dy >= d.height || sy < 0 || sy >= s.height) continue;
    for (int col = 0; col < width; ++col) {
      int dx = x + col, sx = sourceX + col;
      if (dx < 0 || dx >= d.width || sx < 0 || sx >= s.width) continue;
      d.pixels[static_cast<size_t>(dy) * d.width + dx] = s.pixels[static_cast<size_t>(sy) * s.width + sx];
    }
  }
  return TRUE;
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  GdiObject* dc = Context(handle);
  GdiObject* brush = Object(brushHandle);
  if (dc == nullptr || rect == nullptr || brush == nullptr || brush->kind != Kind::Brush) return 0;
  // A hollow brush paints nothing, yet counts as success.
  if (brush->hollow) return 1;
  Surface d = SurfaceOf(dc);
  // Right and bottom are exclusive: left -3 and right 10 on a surface 8 wide fill columns 0 to 7.
  // A window that is gone has size 0, so the loops do not run.
  for (int yy = std::max<LONG>(0, rect->top); yy < std::min<LONG>(d.height, rect->bottom); ++yy)
    for (int xx = std::max<LONG>(0, rect->left); xx < std::min<LONG>(d.width, rect->right); ++xx)
      d.pixels[static_cast<size_t>(yy) * d.width + xx] = brush->colour;
  return 1;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  platform::win32::Window* w = platform::win32::LookUp(window);
  if (w == nullptr || paint == nullptr) return nullptr;
  std::memset(paint, 0, sizeof *paint);
  HDC dc = GetDC(window);
  paint->hdc = dc;
  paint->rcPaint = {0, 0, w->clientWidth, w->clientHeight};
  bool erase = w->needsErase;
  // Cleared before the erase message is sent, so a repaint requested by its handler is not lost.
  w->needsPaint = w->needsErase = false;
  // The handler returns 0 when it did not erase; fErase then tells the program to do so itself.
  if (erase) paint->fErase = SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  // Shows the drawing and frees the context BeginPaint stored in the structure.
  ReleaseDC(window, paint->hdc);
  return TRUE;
}

bool platform::ReadWindowPixels(HWND window, int* width, int* height, std::vector<uint32_t>* pixels) {
  platform::win32::Window* w = platform::win32::LookUp(window);
  if (w == nullptr || w->sdl != nullptr || w->isVirtual) return false;
  *width = w->clientWidth;
  *height = w->clientHeight;
  *pixels = w->pixels;
  // Fits the copy, not the window's buffer, to the client size; a window never drawn on reads as
  // black.
  pixels->resize(static_cast<size_t>(w->clientWidth) * static_cast<size_t>(w->clientHeight), 0);
  return true;
}
