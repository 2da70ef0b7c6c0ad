// The texture table: creation from image files with the compressed format and the one smaller
// retry, binding by slot, release and re-creation.
#include "TextureManager.h"

#include <cstring>
#include <string>

// Constant-initialised: ready before any other global's constructor runs.
constinit TextureManager g_textureManager;

namespace {

constexpr int kRetrySize = 256;  // largest side of the 16-bit retry of an image
constexpr int kBlankRetrySize = 128;  // largest side of the retry of a blank texture
constexpr DWORD kStages = 8;

// Tried in this order; the first the device takes for textures is used.
constexpr D3DFORMAT kCompressedFormats[] = {D3DFMT_DXT3, D3DFMT_DXT2, D3DFMT_DXT1, D3DFMT_DXT4, D3DFMT_DXT5};

// Copies text into a name field, cut to fit and always terminated.
void CopyName(char (&field)[kTextureNameSize], const char* text) {
  // Null text counts as empty. The scan stops at the field's limit, and memmove allows the text to
  // lie in the field itself.
  const size_t length = text != nullptr ? strnlen(text, kTextureNameSize - 1) : 0;
  if (length != 0) std::memmove(field, text, length);
  field[length] = '\0';
}

// Names are cut here before any lookup, so a name too long for the field still matches the equally
// cut copy in its entry.
TextureSlot MakeSlot(const char* name, const char* folder) {
  TextureSlot slot;
  CopyName(slot.fileName, name);
  CopyName(slot.folder, folder);
  return slot;
}

// "none" is matched in lower case only and, like an empty name, means that no texture is wanted.
bool IsNoneName(const char* name) { return name == nullptr || name[0] == '\0' || std::strcmp(name, "none") == 0; }

// Both parts are compared with case, so "Rock.bmp" and "rock.bmp" get separate entries.
bool SameName(const TextureEntry& entry, const char* name, const char* folder) {
  return std::strcmp(entry.name, name) == 0 && std::strcmp(entry.folder, folder) == 0;
}

// Clears pointer and flag together, which keeps the table's rule that an entry not loaded holds no
// live object. The creating methods rely on it when they overwrite pointers.
template <typename T>
void ReleaseObject(T*& object, BYTE& loaded) {
  object->Release();
  object = nullptr;
  loaded = 0;
}

}  // namespace

// Looks at the last character of the whole name, extension included: "leaf.tga" and "leaf.dds"
// count as alpha images, "leaf.bmp" does not.
bool HasAlphaName(const char* name) {
  const size_t length = name != nullptr ? std::strlen(name) : 0;
  if (length == 0) return false;
  const char last = name[length - 1];
  return last == 'A' || last == 'a' || last == 'S' || last == 's';
}

// Has to run before any loading, as the loaders return without work while device is null. A null
// newDevice leaves everything as it was.
void TextureManager::Init(IDirect3D8* direct3D, IDirect3DDevice8* newDevice, D3DFORMAT newAdapterFormat,
                          HWND newWindow) {
  if (newDevice == nullptr) return;
  window = newWindow;
  device = newDevice;
  D3DCAPS8 caps{};
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) maxTextureWidth = static_cast<int>(caps.MaxTextureWidth);
  adapterFormat = newAdapterFormat;

  // Asks whether textures of this format work alongside the current display format. Without a
  // Direct3D object the answer is no, which leaves R5G6B5 as fallback and compression as it was.
  auto textureFormatWorks = [&](D3DFORMAT format) {
    return direct3D != nullptr && SUCCEEDED(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, 0,
                                                                        D3DRTYPE_TEXTURE, format));
  };
  // A1R5G5B5 is preferred because it keeps one bit of alpha; R5G6B5 has none.
  fallbackFormat = textureFormatWorks(D3DFMT_A1R5G5B5) ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5;
  for (D3DFORMAT format : kCompressedFormats) {
    if (textureFormatWorks(format)) {
      compressedFormat = format;
      compressionSupported = 1;
      break;
    }
  }
}

// Turns a slot into its entry, or null for an id outside the table. An entry found may still hold
// no texture, so callers check that separately.
TextureEntry* TextureManager::Entry(TextureSlot slot) {
  return slot.textureId >= 0 && slot.textureId < count ? &entries[slot.textureId] : nullptr;
}

int TextureManager::FindByName(const char* name, const char* folder) const {
  for (int i = 0; i < count; ++i) {
    if (SameName(entries[i], name, folder)) return i;
  }
  return -1;
}

// Entries are only added: releasing a texture does not lower count, so an id handed out keeps
// naming the same entry. Returns -1 when the table is full.
int TextureManager::TakeEntry() {
  if (count >= kMaxTextures) return -1;
  entries[count] = TextureEntry{};
  return count++;
}

// A result of -1 tells the caller to return its slot at once, for two reasons: a loaded match was
// put into the slot, or the table is full and the slot is unchanged. Any other result is the entry
// to fill.
int TextureManager::PlaceFor(int match, TextureSlot* slot) {
  if (match >= 0 && entries[match].loaded) {
    slot->textureId = match;  // reused as it is
    return -1;
  }
  return match >= 0 ? match : TakeEntry();  // made again in place, or a new entry
}

D3DFORMAT TextureManager::CompressedOrUnknown() const {
  // D3DFMT_UNKNOWN makes D3DX take the format from the image itself.
  return compressionSupported == 1 && compressionEnabled == 1 ? compressedFormat : D3DFMT_UNKNOWN;
}

D3DFORMAT TextureManager::MemoryImageFormat(const char* name) const {
  return HasAlphaName(name) ? D3DFMT_UNKNOWN : CompressedOrUnknown();
}

int TextureManager::RetrySize(int preferred) const {
  // Without the device's limit (its caps could not be read) the preferred size stands.
  return maxTextureWidth > 0 && maxTextureWidth < preferred ? maxTextureWidth : preferred;
}

void TextureManager::ReportFailure(HRESULT result, const char* name) {
  // Checked first, so with warnings suppressed neither the box nor the cursor call happens.
  if (suppressWarnings) return;
  const std::string text = result == D3DERR_OUTOFVIDEOMEMORY
                               ? "Not enought video memory to load " + std::string(name) +
                                     ". There why some objects will be white color."
                               : "Texture " + std::string(name) + " not loaded. There why some objects will be white color.";
  services.messageBox(window, text.c_str(), "Warning!", MB_ICONWARNING);
  services.setCursor(nullptr);  // the box showed the pointer; the saver keeps it hidden
}

TextureSlot TextureManager::LoadFromMemory(const void* data, UINT size, const char* name, const char* folder,
                                           BYTE reuse) {
  TextureSlot slot = MakeSlot(name, folder);
  if (device == nullptr) return slot;
  if (reuse) {
    const int found = FindByName(slot.fileName, slot.folder);
    // A name match is returned whether or not its texture is loaded, unlike LoadFromFile, where
    // PlaceFor has an unloaded match made again.
    if (found >= 0) {
      slot.textureId = found;
      return slot;
    }
  }
  const int id = TakeEntry();
  if (id < 0) return slot;  // the table is full
  TextureEntry& entry = entries[id];
  CopyName(entry.name, slot.fileName);
  CopyName(entry.folder, slot.folder);
  entry.fromMemory = 1;

  // The first try passes zero sizes, so the image keeps its own dimensions. The second forces a
  // square of at most 256 in the 16-bit fallback format, which needs less memory.
  HRESULT result = services.createFromMemory(device, data, size, 0, 0, 0, 0, MemoryImageFormat(slot.fileName),
                                             D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                             &entry.texture);
  if (FAILED(result)) {
    entry.texture = nullptr;
    const UINT side = static_cast<UINT>(RetrySize(kRetrySize));
    result = services.createFromMemory(device, data, size, side, side, 0, 0, fallbackFormat, D3DPOOL_MANAGED,
                                       D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &entry.texture);
  }
  if (FAILED(result) || entry.texture == nullptr) {
    entry.loaded = 0;
    entry.texture = nullptr;
    ReportFailure(result, slot.fileName);
  } else {
    entry.loaded = 1;
  }
  // The slot gets its id after a failure too. The entry stays in the table with a null texture,
  // which SetTexture then binds as no texture.
  slot.textureId = id;
  return slot;
}

HRESULT TextureManager::CreateFromFile(TextureEntry& entry, D3DFORMAT format) {
  // Folder and name are joined without a separator, so the folder must end in one. Both come from
  // the entry and have to be filled in before the call.
  const std::string path = std::string(entry.folder) + entry.name;
  entry.texture = nullptr;
  HRESULT result = services.createFromFile(device, path.c_str(), 0, 0, 0, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                           D3DX_DEFAULT, 0, nullptr, nullptr, &entry.texture);
  if (FAILED(result)) {
    entry.texture = nullptr;
    // The retry gives up compression as well as size: it asks for the file's own format in a
    // square of at most 256.
    const UINT side = static_cast<UINT>(RetrySize(kRetrySize));
    result = services.createFromFile(device, path.c_str(), side, side, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                     D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &entry.texture);
  }
  if (FAILED(result) || entry.texture == nullptr) {
    entry.texture = nullptr;
    entry.loaded = 0;
    // A call that reports success but yields no texture is turned into E_FAIL, so callers can rely
    // on the result alone.
    return FAILED(result) ? result : E_FAIL;
  }
  entry.loaded = 1;
  return result;
}

TextureSlot TextureManager::LoadFromFile(const char* name, const char* folder, BYTE reuse) {
  TextureSlot slot = MakeSlot(name, folder);
  if (device == nullptr || IsNoneName(name)) return slot;
  // Without reuse no match is looked for, so the same file gets a further entry.
  const int id = PlaceFor(reuse ? FindByName(slot.fileName, slot.folder) : -1, &slot);
  if (id < 0) return slot;
  TextureEntry& entry = entries[id];
  CopyName(entry.name, slot.fileName);
  CopyName(entry.folder, slot.folder);
  entry.fromMemory = 0;

  // DXT2 and DXT3 keep alpha; with any other format alpha images keep their own.
  D3DFORMAT format = CompressedOrUnknown();
  if (HasAlphaName(slot.fileName) && compressedFormat != D3DFMT_DXT2 && compressedFormat != D3DFMT_DXT3)
    format = D3DFMT_UNKNOWN;
  const HRESULT result = CreateFromFile(entry, format);
  if (FAILED(result)) ReportFailure(result, slot.fileName);
  // Zero sizes mark an image. CreateBlank accepts only positive sizes for kind 0, so it cannot
  // pick this entry for reuse.
  entry.width = entry.height = entry.kind = 0;
  slot.textureId = id;
  return slot;
}

// Makes the texture again in the same entry, so slots handed out earlier show the new one. Names
// not in the table are ignored, and a failure leaves the entry unloaded without a message.
void TextureManager::Reload(const char* name, const char* folder) {
  if (device == nullptr || IsNoneName(name) || folder == nullptr) return;
  TextureSlot slot = MakeSlot(name, folder);
  const int id = FindByName(slot.fileName, slot.folder);
  if (id < 0) return;
  TextureEntry& entry = entries[id];
  if (entry.texture != nullptr) ReleaseObject(entry.texture, entry.loaded);  // never leak a live one
  CopyName(entry.name, slot.fileName);
  CopyName(entry.folder, slot.folder);
  entry.fromMemory = 0;
  CreateFromFile(entry, MemoryImageFormat(slot.fileName));
  entry.width = entry.height = entry.kind = 0;
}

HRESULT TextureManager::CreateBlankObject(TextureEntry& entry, UINT width, UINT height) {
  // Kind 0 is a plain texture in the managed pool, which survives a device reset. Kind 1, a render
  // target, and kind 2, a 16-bit depth surface, do not survive one and must be released before it.
  switch (entry.kind) {
    case 0:
      return services.createTexture(device, width, height, 1, 0, entry.format, D3DPOOL_MANAGED, &entry.texture);
    case 1:
      return services.createTexture(device, width, height, 1, D3DUSAGE_RENDERTARGET, entry.format, D3DPOOL_DEFAULT,
                                    &entry.texture);
    default:
      return device->CreateDepthStencilSurface(width, height, D3DFMT_D16, D3DMULTISAMPLE_NONE, &entry.surface);
  }
}

TextureSlot TextureManager::CreateBlank(int width, int height, int kind, BYTE reuse) {
  TextureSlot slot;
  if (device == nullptr || kind < 0 || kind > 2 || width <= 0 || height <= 0) return slot;
  int match = -1;
  for (int i = 0; reuse && i < count && match < 0; ++i) {
    const TextureEntry& e = entries[i];
    // A depth surface may be larger than asked: one of 512 by 512 serves a request for 256 by 256.
    // Textures must match exactly.
    const bool fits = kind == 2 ? e.width >= width && e.height >= height : e.width == width && e.height == height;
    if (e.kind == kind && fits) match = i;
  }
  const int id = PlaceFor(match, &slot);
  if (id < 0) return slot;
  TextureEntry& entry = entries[id];
  entry.texture = nullptr;
  entry.surface = nullptr;
  entry.name[0] = entry.folder[0] = '\0';
  entry.width = width;
  entry.height = height;
  entry.format = adapterFormat;
  entry.kind = kind;
  entry.fromMemory = 0;

  HRESULT result = CreateBlankObject(entry, static_cast<UINT>(width), static_cast<UINT>(height));
  if (FAILED(result)) {
    entry.texture = nullptr;
    entry.surface = nullptr;
    const UINT side = static_cast<UINT>(RetrySize(kBlankRetrySize));
    result = CreateBlankObject(entry, side, side);  // the entry keeps the size asked for
  }
  // Kind 2 fills surface and the other kinds fill texture, so success is judged by the pointer
  // that belongs to the kind.
  const bool made = SUCCEEDED(result) && (kind == 2 ? entry.surface != nullptr : entry.texture != nullptr);
  entry.loaded = made ? 1 : 0;
  if (!made) {
    entry.texture = nullptr;
    entry.surface = nullptr;
    ReportFailure(result, "");
  }
  slot.textureId = id;
  return slot;
}

void TextureManager::SetTexture(DWORD stage, TextureSlot slot) {
  if (device == nullptr) return;
  // An id of -1 clears the stage on purpose. Any other id outside the table leaves the stage's
  // present texture in place.
  if (slot.textureId == -1) {
    device->SetTexture(stage, nullptr);
    return;
  }
  const TextureEntry* entry = Entry(slot);
  if (entry == nullptr || stage >= kStages) return;
  device->SetTexture(stage, entry->texture);
}

void TextureManager::Release(TextureSlot slot) {
  TextureEntry* entry = Entry(slot);
  if (device == nullptr || entry == nullptr) return;
  // Acts on textures only; a depth surface is freed by ReleaseAll or ReleaseRenderTargets.
  if (entry->loaded && entry->texture != nullptr) ReleaseObject(entry->texture, entry->loaded);
}

// Names, sizes and ids stay in the table, so Reload and RecreateRenderTargets can fill the entries
// again.
void TextureManager::ReleaseAll() {
  for (int i = 0; i < count; ++i) {
    TextureEntry& entry = entries[i];
    if (entry.texture != nullptr && entry.loaded) ReleaseObject(entry.texture, entry.loaded);
    if (entry.kind == 2 && entry.loaded && entry.surface != nullptr) ReleaseObject(entry.surface, entry.loaded);
  }
}

// Frees just the objects that would block a device reset. RecreateRenderTargets is its counterpart
// once the device works again.
void TextureManager::ReleaseRenderTargets() {
  for (int i = 0; i < count; ++i) {
    TextureEntry& entry = entries[i];
    if (entry.kind == 1 && entry.loaded && entry.texture != nullptr) ReleaseObject(entry.texture, entry.loaded);
    if (entry.kind == 2 && entry.loaded && entry.surface != nullptr) ReleaseObject(entry.surface, entry.loaded);
  }
}

void TextureManager::RecreateRenderTargets() {
  if (device == nullptr) return;
  for (int i = 0; i < count; ++i) {
    TextureEntry& entry = entries[i];
    // A target still alive is kept: making another would leak it.
    if ((entry.kind != 1 && entry.kind != 2) || entry.loaded) continue;
    entry.texture = nullptr;
    entry.surface = nullptr;
    // Uses the size first asked for, even if CreateBlank had to settle for a smaller one. There is
    // no smaller retry here; a failed entry stays unloaded and is tried again on the next call.
    const HRESULT result =
        CreateBlankObject(entry, static_cast<UINT>(entry.width), static_cast<UINT>(entry.height));
    const bool made = SUCCEEDED(result) && (entry.kind == 2 ? entry.surface != nullptr : entry.texture != nullptr);
    entry.loaded = made ? 1 : 0;
  }
}

IDirect3DTexture8* TextureManager::GetTexture(TextureSlot slot) {
  const TextureEntry* entry = Entry(slot);
  return entry != nullptr ? entry->texture : nullptr;
}

// Ownership depends on the kind. A depth surface is the table's own pointer with no reference
// added, while GetSurfaceLevel adds one that the caller must release.
IDirect3DSurface8* TextureManager::GetSurface(TextureSlot slot, UINT level) {
  TextureEntry* entry = Entry(slot);
  if (entry == nullptr) return nullptr;
  if (entry->kind == 2) return entry->surface;
  IDirect3DSurface8* surface = nullptr;
  if (entry->texture == nullptr || FAILED(entry->texture->GetSurfaceLevel(level, &surface))) return nullptr;
  return surface;
}

// The description stays all zero for an unknown slot or an entry without a texture, depth surfaces
// included.
D3DSURFACE_DESC TextureManager::GetLevelDesc(TextureSlot slot) {
  D3DSURFACE_DESC desc{};
  TextureEntry* entry = Entry(slot);
  if (entry != nullptr && entry->texture != nullptr) entry->texture->GetLevelDesc(0, &desc);
  return desc;
}
