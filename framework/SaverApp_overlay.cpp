// SaverApp: the clock glyphs and the clock and FPS overlay.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BufferManager.h"
#include "MediaArchive.h"
#include "SaverApp.h"
#include "TextureManager.h"

namespace {

constexpr int kDigitArchive = 452;
constexpr char kDigitFolder[] = "Digits\\";
// The order is a contract with LayoutOverlayGlyphs, which uses character minus '0' as the index:
// '7' gives 7, and ':' follows '9' in ASCII, so it gives 10, digit_ddot.
constexpr const char* kDigitNames[kDigitTextureCount] = {
    "digit_0.JPG", "digit_1.JPG", "digit_2.JPG", "digit_3.JPG",    "digit_4.JPG",
    "digit_5.JPG", "digit_6.JPG", "digit_7.JPG", "digit_8.JPG",    "digit_9.JPG",
    "digit_ddot.JPG", "digit_dot.JPG", "digit_A.JPG", "digit_M.JPG", "digit_P.JPG"};
constexpr int kGlyphDot = 11;
constexpr int kGlyphA = 12;
constexpr int kGlyphM = 13;
constexpr int kGlyphP = 14;
// The shadow quad shares the glyph's top-left corner, so the extra 7 percent shows at the right
// and bottom.
constexpr float kShadowScale = 1.07f;
constexpr DWORD kWhite = 0xFFFFFFFF;

// The archive password of the media: the registry's "ArchivePassword" string when present,
// else the value the media were always packed with.
constexpr char kDefaultArchivePassword[] = "QJ W7K ZV";
constexpr DWORD kPasswordSize = 256;

// The default is copied first, so every way out that finds no usable registry string leaves it in
// place.
void ReadArchivePassword(char (&password)[kPasswordSize]) {
  std::snprintf(password, sizeof(password), "%s", kDefaultArchivePassword);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return;
  }
  char value[kPasswordSize] = {};
  // A stored value longer than 255 bytes makes the query fail, and the default stays.
  DWORD size = sizeof(value) - 1;  // room for the terminator whatever the stored value holds
  DWORD type = 0;
  if (RegQueryValueExA(key, "ArchivePassword", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ) {
    // Registry strings may be stored without a terminator. After the query size is the number of
    // bytes read, so the zero goes right behind them.
    value[size < sizeof(value) ? size : sizeof(value) - 1] = '\0';
    std::snprintf(password, sizeof(password), "%s", value);
  }
  RegCloseKey(key);
}

}  // namespace

// Needs g_textureManager already initialised, hence its place after CreateDevice in RunSaver. One
// stream and one password serve all the files; a file that cannot be extracted leaves its slot as
// it was.
HRESULT SaverApp::LoadDigitTextures(IDirect3DDevice8*) {
  MemoryStream stream{};
  LoadMediaArchive(&stream, kDigitArchive);
  char password[kPasswordSize];
  ReadArchivePassword(password);
  for (int index = 0; index < kDigitTextureCount; ++index) {
    char path[kTextureNameSize];
    std::snprintf(path, sizeof(path), "%s%s", kDigitFolder, kDigitNames[index]);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (ArchiveExtractFile(&data, &size, path, &stream, password) == 1) {
      digitTextures[index] = g_textureManager.LoadFromMemory(data, size, kDigitNames[index], kDigitFolder, 0);
      // The extracted buffer belongs to this loop and is freed once the texture has been made from
      // it.
      std::free(data);
    }
  }
  std::memset(password, 0, sizeof(password));
  log.Write("Load Digit textures complete");
  return 0;
}

// Works out positions without touching the device, and DrawOverlay does the drawing. Glyphs beyond
// capacity are dropped silently.
int SaverApp::LayoutOverlayGlyphs(const char* timeText, GlyphPlacement* out, int capacity) const {
  int count = 0;
  auto place = [&](int glyph, float x, float y) {
    // Only the 15 glyphs exist; anything else in the text is not drawn.
    if (glyph >= 0 && glyph < kDigitTextureCount && count < capacity) {
      out[count++] = {glyph, x, y};
    }
  };
  const float advance = glyphWidth * glyphSpacing;

  if (settings.ShowTime && timeText != nullptr && std::strlen(timeText) >= 8) {
    if (settings.DigClock_24H) {
      for (int p = 0; p < 8; ++p) {
        place(timeText[p] - '0', clockX + static_cast<float>(p) * advance, clockY);
      }
    } else {
      // AM or PM adds two cells, so the row starts two cells further left. Its last glyph lands at
      // x0 + 9 advances, which is clockX + 7, the same right edge as the 24-hour clock.
      const float x0 = clockX - 2.0f * advance;
      int hour = (timeText[0] - '0') * 10 + (timeText[1] - '0');
      const bool morning = hour < 12;
      // 13 becomes 1 and 0 becomes 12, while 12 stays: "00:05:09" shows 12:05:09 AM. The morning
      // flag must be taken before this change.
      if (hour > 12) hour -= 12;
      if (hour == 0) hour = 12;
      // A leading zero is left out but its cell stays empty, so the other glyphs do not shift.
      if (hour / 10 != 0) {
        place(hour / 10, x0, clockY);
      }
      place(hour % 10, x0 + advance, clockY);
      for (int p = 2; p < 8; ++p) {
        place(timeText[p] - '0', x0 + static_cast<float>(p) * advance, clockY);
      }
      place(morning ? kGlyphA : kGlyphP, x0 + 8.0f * advance, clockY);
      place(kGlyphM, x0 + 9.0f * advance, clockY);
    }
  }

  if (settings.ShowFPS) {
    char text[16];
    std::snprintf(text, sizeof(text), "%i", fps);
    for (int i = 0; text[i] != '\0'; ++i) {
      const int glyph = text[i] - '0';
      // A minus sign lies below '0' and is drawn as the dot: -5 gives glyphs 11 and 5.
      place(glyph < 0 ? kGlyphDot : glyph, fpsX + static_cast<float>(i) * advance, fpsY);
    }
  }
  return count;
}

// Expects the quad bound, blending on and the depth test off, as DrawOverlay sets them.
void SaverApp::DrawGlyph(IDirect3DDevice8* target, int glyph, float x, float y) {
  g_textureManager.SetTexture(0, digitTextures[glyph]);
  // The bright parts of the glyph darken what lies below, a little wider and taller ...
  target->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  // The result is the picture times (1 - glyph colour), so black parts of the image leave the
  // picture unchanged.
  target->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  g_bufferManager.FillScreenQuad(quadBuffer, x, y, glyphWidth * kShadowScale, glyphHeight * kShadowScale, kWhite, 0.0f,
                                 0.0f, 1.0f, 1.0f);
  target->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  // ... and the glyph in the overlay colour is added on top.
  target->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  target->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  // Packed as opaque ARGB: r 255, g 128, b 0 gives 0xFFFF8000. It tints the glyph through the
  // colour modulation set in RestoreDeviceStates.
  const DWORD colour = 0xFF000000u | (static_cast<DWORD>(overlayColour[0]) << 16) |
                       (static_cast<DWORD>(overlayColour[1]) << 8) | overlayColour[2];
  g_bufferManager.FillScreenQuad(quadBuffer, x, y, glyphWidth, glyphHeight, colour, 0.0f, 0.0f, 1.0f, 1.0f);
  target->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

HRESULT SaverApp::DrawOverlay(IDirect3DDevice8* target) {
  target->SetRenderState(D3DRS_ZENABLE, FALSE);
  target->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  target->SetTexture(0, nullptr);
  // With the greater-or-equal test a reference of 0 lets every pixel pass. The value remains after
  // the return.
  target->SetRenderState(D3DRS_ALPHAREF, 0);
  g_bufferManager.BindVertexBuffer(0, quadBuffer);

  char timeText[16] = {};
  // Writes the local 24-hour time as eight characters and a terminator; the 12-hour form is
  // derived in the layout.
  _strtime(timeText);
  GlyphPlacement glyphs[kMaxOverlayGlyphs];
  const int count = LayoutOverlayGlyphs(timeText, glyphs, kMaxOverlayGlyphs);
  for (int i = 0; i < count; ++i) {
    DrawGlyph(target, glyphs[i].glyph, glyphs[i].x, glyphs[i].y);
  }

  // These are fixed values, not the caller's earlier ones, so a scene that draws after the overlay
  // must enable blending itself.
  target->SetRenderState(D3DRS_ZENABLE, TRUE);
  target->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  return 0;
}
