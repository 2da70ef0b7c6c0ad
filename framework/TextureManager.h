// The process-wide owner of Direct3D textures, addressed by TextureSlot.
//
// Every object that shows an image hands the image file's bytes to LoadFromMemory and keeps
// only the returned slot; drawing binds it with SetTexture. Images get the device's compressed
// format when it has one (alpha images, whose names end in 'a' or 's' such as ".tga", keep
// their own); a failed creation is retried once as a square of at most 256 pixels in a 16-bit
// format; when that fails too the user is told in a "Warning!" box and the entry stays empty,
// so whatever uses it draws untextured (white). Entries are never freed or reused for another
// image: an id stays valid for the whole run.
//
// Capacity: kMaxTextures entries; a load or creation beyond that is refused with id -1. Names
// and folders are cut to kTextureNameSize - 1 characters. Ids and stages from callers are
// range-checked. Without a device (before Init) every load gives id -1 and binding does
// nothing.
//
// g_textureManager is built before the application object and never destroyed.
#pragma once

#include <windows.h>
#include <d3d8.h>
#include <d3dx8tex.h>

#include "TextureSlot.h"

// One table entry. kind: 0 image or plain texture, 1 render-target texture, 2 depth surface.
struct TextureEntry {
  IDirect3DTexture8* texture = nullptr;  // kinds 0 and 1
  IDirect3DSurface8* surface = nullptr;  // kind 2
  char name[kTextureNameSize] = {};  // the file it came from (empty for blank ones)
  char folder[kTextureNameSize] = {};
  BYTE loaded = 0;  // 1 while the texture or surface exists
  BYTE fromMemory = 0;  // 1 when made from bytes in memory
  int width = 0, height = 0;  // requested size of a blank texture or surface (0 for images)
  int kind = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;  // format of a blank texture
};

class TextureManager {
 public:
  static constexpr int kMaxTextures = 1000;

  // The creation calls and the warning box, replaceable so tests can make them fail and watch.
  struct Services {
    decltype(&D3DXCreateTextureFromFileInMemoryEx) createFromMemory = &D3DXCreateTextureFromFileInMemoryEx;
    decltype(&D3DXCreateTextureFromFileExA) createFromFile = &D3DXCreateTextureFromFileExA;
    decltype(&D3DXCreateTexture) createTexture = &D3DXCreateTexture;
    int (*messageBox)(HWND, LPCSTR, LPCSTR, UINT) = &MessageBoxA;
    HCURSOR (*setCursor)(HCURSOR) = &SetCursor;
  };

  // Binds the manager to the device: its MaxTextureWidth, the 16-bit retry format and the first
  // compressed format (DXT3, DXT2, DXT1, DXT4, DXT5) the Direct3D object accepts for textures
  // on adapterFormat. A null device does nothing.
  void Init(IDirect3D8* direct3D, IDirect3DDevice8* device, D3DFORMAT adapterFormat, HWND window);

  // A texture from an image file held in memory (JPEG, TGA, BMP, PNG); the bytes stay the
  // caller's. With reuse, an entry of the same name and folder is returned instead. A failed
  // creation still takes an entry and returns its id (it binds no texture).
  TextureSlot LoadFromMemory(const void* data, UINT size, const char* name, const char* folder, BYTE reuse);
  // The same from the disk file folder + name; an empty name or "none" gives id -1.
  TextureSlot LoadFromFile(const char* name, const char* folder, BYTE reuse);
  // Makes the texture of the entry of that name and folder again from disk, without a box.
  void Reload(const char* name, const char* folder);
  // A plain texture (kind 0), render-target texture (1) or D16 depth surface (2) of the adapter
  // format; with reuse a matching entry is returned (or made again in place).
  TextureSlot CreateBlank(int width, int height, int kind, BYTE reuse);

  // Binds slot's texture to stage 0..7; id -1 unbinds whatever stage is named. Other ids or
  // stages do nothing.
  void SetTexture(DWORD stage, TextureSlot slot);

  void Release(TextureSlot slot);
  // Releases every texture and surface; entries and ids stay (they then bind no texture).
  void ReleaseAll();
  // Release and re-create the default-pool entries (kinds 1 and 2) around a device reset.
  void ReleaseRenderTargets();
  void RecreateRenderTargets();

  // The entry's texture, or null. The manager keeps its reference.
  IDirect3DTexture8* GetTexture(TextureSlot slot);
  // Kind 2: the entry's own surface (not to be released). Otherwise level of the texture, with a
  // reference the caller releases. Null when there is none.
  IDirect3DSurface8* GetSurface(TextureSlot slot, UINT level);
  // Mip level 0's description; all zero for an entry without a texture.
  D3DSURFACE_DESC GetLevelDesc(TextureSlot slot);

  BYTE compressionSupported = 0;
  BYTE compressionEnabled = 1;
  D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
  D3DFORMAT compressedFormat = D3DFMT_UNKNOWN;
  D3DFORMAT fallbackFormat = D3DFMT_R5G6B5;
  int maxTextureWidth = 0;
  int count = 0;  // entries in use; the table only grows
  TextureEntry entries[kMaxTextures];
  HWND window = nullptr;  // owner of the warning boxes
  IDirect3DDevice8* device = nullptr;
  BYTE suppressWarnings = 0;
  Services services;

 private:
  TextureEntry* Entry(TextureSlot slot);
  int FindByName(const char* name, const char* folder) const;
  int TakeEntry();
  // The entry a reusing load or creation goes to: -1 when the loaded match went into *slot or
  // the table is full; else an unloaded match (made again in place) or a new entry.
  int PlaceFor(int match, TextureSlot* slot);
  D3DFORMAT CompressedOrUnknown() const;
  D3DFORMAT MemoryImageFormat(const char* name) const;
  int RetrySize(int preferred) const;
  HRESULT CreateFromFile(TextureEntry& entry, D3DFORMAT format);
  HRESULT CreateBlankObject(TextureEntry& entry, UINT width, UINT height);
  void ReportFailure(HRESULT result, const char* name);
};

extern TextureManager g_textureManager;

// Alpha images (".tga" and the like) end in 'a', 'A', 's' or 'S' and keep the format of their
// file; the models draw the groups of such textures in their blended pass. An empty or null
// name is not one.
bool HasAlphaName(const char* name);
