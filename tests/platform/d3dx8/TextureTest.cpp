// Texture creation through a recording device: sizes, levels, formats, filtered mip levels and
// the failure codes the texture manager tells apart.
#include <d3dx8.h>

#include "FakeDevice.h"
#include "ImageFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using d3dx8test::Bytes;
using fenmarrow_test::FakeDevice;
using fenmarrow_test::FakeTexture;
using d3dx8test::Pixels;

// Blue ramp with opaque alpha: 4 x 2.
const Pixels kRamp{4, 2, {0xff000000u, 0xff000004u, 0xff000008u, 0xff00000cu,  //
                          0xff000010u, 0xff000014u, 0xff000018u, 0xff00001cu}};

// Loads images and creates textures through a fake device that records each creation call and
// keeps the texel bytes, so tests can check both what was requested and what was written. Tests
// steer it through its fields: the formats it offers, its caps, a forced creation result and
// failing locks. Each test has its own fixture, so such changes do not carry over. The texture
// member holds the current result; a test that loads again must release and null it first, and
// TearDown releases the last one before checking for leaks.
class TextureTest : public ::testing::Test {
 protected:
  // The release has to come before the counts are checked, or the texture still held would be
  // reported as a leak.
  void TearDown() override {
    if (texture) texture->Release();
    EXPECT_EQ(0, device.live) << "a texture leaked";
    EXPECT_EQ(1u, device.d3d.refs) << "the Direct3D object's count is off";
  }

  // As the texture manager loads an image: everything from the file.
  HRESULT LoadAsManager(const Bytes& file, D3DFORMAT format = D3DFMT_UNKNOWN, UINT side = 0) {
    // The two zeros after the sides ask for a full mip chain and no usage flags, and the 0 after
    // the filters turns the colour key off. A side of 0 takes the size from the file.
    return D3DXCreateTextureFromFileInMemoryEx(&device, file.data(), static_cast<UINT>(file.size()), side, side, 0, 0,
                                               format, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                               nullptr, &texture);
  }

  // The cast is unchecked. It holds because the textures in this fixture are created through the
  // fake device, and the result is only usable while texture is not null.
  FakeTexture* Made() { return static_cast<FakeTexture*>(texture); }

  FakeDevice device;
  IDirect3DTexture8* texture = nullptr;
};

TEST_F(TextureTest, ImageFromMemoryGetsItsSizeAFullChainAndBoxFilteredLevels) {
  ASSERT_EQ(D3D_OK, LoadAsManager(d3dx8test::MakeTga(kRamp, 32)));
  // Exactly one creation call: the loader must not create a trial texture or try a second time.
  ASSERT_EQ(1u, device.creates.size());
  const FakeDevice::CreateCall& c = device.creates[0];
  EXPECT_EQ(4u, c.width);
  EXPECT_EQ(2u, c.height);
  EXPECT_EQ(3u, c.levels);
  EXPECT_EQ(0u, c.usage);
  EXPECT_EQ(D3DFMT_A8R8G8B8, c.format);  // a 32-bit TGA keeps its alpha
  EXPECT_EQ(D3DPOOL_MANAGED, c.pool);

  FakeTexture* t = Made();
  for (UINT y = 0; y < 2; ++y)
    for (UINT x = 0; x < 4; ++x) EXPECT_EQ(kRamp.argb[y * 4 + x], t->Pixel(0, x, y)) << x << "," << y;
  EXPECT_EQ(0xff00000au, t->Pixel(1, 0, 0));  // (0 + 4 + 16 + 20) / 4
  EXPECT_EQ(0xff000012u, t->Pixel(1, 1, 0));  // (8 + 12 + 24 + 28) / 4
  EXPECT_EQ(0xff00000eu, t->Pixel(2, 0, 0));  // (10 + 18) / 2
  for (const FakeTexture::Level& l : t->levels) {
    // Each level is written once and unlocked again; a forgotten unlock would leave the flag set.
    EXPECT_EQ(1, l.writes);
    EXPECT_FALSE(l.locked);
  }
  // The two slack bytes after each row stay untouched: the pitch was honoured.
  EXPECT_EQ(0xcd, t->levels[0].bytes[16]);
  // Row 0 holds 4 pixels of 4 bytes at offsets 0 to 15, so 16 and 17 are the first bytes past it.
  EXPECT_EQ(0xcd, t->levels[0].bytes[17]);
}

TEST_F(TextureTest, FileSizesRoundUpToPowersOfTwoAndFormatsFallBackToWhatTheDeviceHas) {
  struct Case {
    const char* name;
    Bytes file;
    UINT width, height, levels;
    D3DFORMAT format;
  };
  // 3 x 5 rounds up to 4 x 8, and the larger side gives the levels 8, 4, 2, 1. One colour
  // throughout means the enlargement cannot alter the expected pixels.
  const Pixels odd{3, 5, std::vector<uint32_t>(15, 0xff336699u)};
  const Case cases[] = {
      {"24-bit tga, no R8G8B8 textures", d3dx8test::MakeTga(odd, 24), 4, 8, 4, D3DFMT_X8R8G8B8},
      {"jpeg", d3dx8test::MakeJpeg(odd), 4, 8, 4, D3DFMT_X8R8G8B8},
      {"png with alpha", d3dx8test::MakePng(odd, true), 4, 8, 4, D3DFMT_A8R8G8B8},
      {"bmp 8-bit", d3dx8test::MakeBmp8(3, 5, std::vector<uint8_t>(15, 0), {0x336699}), 4, 8, 4, D3DFMT_X8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forget the previous case's call, so that the count and creates[0] belong to this one.
    device.creates.clear();
    ASSERT_EQ(D3D_OK, LoadAsManager(c.file));
    ASSERT_EQ(1u, device.creates.size());
    EXPECT_EQ(c.width, device.creates[0].width);
    EXPECT_EQ(c.height, device.creates[0].height);
    EXPECT_EQ(c.levels, device.creates[0].levels);
    EXPECT_EQ(c.format, device.creates[0].format);
    // A flat image stays flat through the triangle filter and every mip level.
    for (UINT level = 0; level < c.levels; ++level)
      EXPECT_NEAR(0x99, int(Made()->Pixel(level, 0, 0) & 0xff), 2) << "level " << level;
    // Release and null the texture in each round. Otherwise the next load would overwrite the only
    // pointer to it, and after the last round TearDown would release it a second time.
    texture->Release();
    texture = nullptr;
  }
}

TEST_F(TextureTest, TheSmallerRetryMakesASquareInTheAskedFormat) {
  const Pixels red{4, 2, std::vector<uint32_t>(8, 0xffff0000u)};
  ASSERT_EQ(D3D_OK, LoadAsManager(d3dx8test::MakeJpeg(red), D3DFMT_R5G6B5, 128));
  ASSERT_EQ(1u, device.creates.size());
  EXPECT_EQ(128u, device.creates[0].width);
  EXPECT_EQ(128u, device.creates[0].height);
  // From 128 down to 1 there are 8 levels, so level 7 below is the single-pixel one.
  EXPECT_EQ(8u, device.creates[0].levels);
  EXPECT_EQ(D3DFMT_R5G6B5, device.creates[0].format);
  // Full red in five bits is 31, and 31 << 11 = 0xf800. The coarse format also absorbs a small
  // JPEG error, as 254 still becomes 31.
  EXPECT_EQ(0xf800u, Made()->Pixel(0, 77, 100));
  EXPECT_EQ(0xf800u, Made()->Pixel(7, 0, 0));
}

TEST_F(TextureTest, PixelsAreConvertedToTheTexturesFormat) {
  struct Case {
    D3DFORMAT format;
    uint32_t argb, expected;
  };
  // X8R8G8B8 stores opaque alpha whatever the source had. One-bit alpha switches between 0x7f and
  // 0x80: the same red becomes 0x7c00 without the top bit and 0xfc00 with it. In A4R4G4B4, 80 00
  // ff 11 shrinks to the digits 8, 0, f, 1.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 0x80123456u, 0x80123456u}, {D3DFMT_X8R8G8B8, 0x00123456u, 0xff123456u},
      {D3DFMT_R5G6B5, 0xff808080u, 0x8410u},       {D3DFMT_R5G6B5, 0xffffffffu, 0xffffu},
      {D3DFMT_A1R5G5B5, 0x7fff0000u, 0x7c00u},     {D3DFMT_A1R5G5B5, 0x80ff0000u, 0xfc00u},
      {D3DFMT_A4R4G4B4, 0x8000ff11u, 0x80f1u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // A single pixel needs no resizing and has no further mip levels, so only the format
    // conversion affects the result.
    const Pixels one{1, 1, {c.argb}};
    ASSERT_EQ(D3D_OK, LoadAsManager(d3dx8test::MakePng(one, true), c.format));
    EXPECT_EQ(c.expected, Made()->Pixel(0, 0, 0));
    texture->Release();
    texture = nullptr;
  }
}

TEST_F(TextureTest, FormatsTheDeviceLacksBecomeTheClosestItHas) {
  // Take this format away so that asking for it has to fall back as well.
  device.d3d.textureFormats.erase(D3DFMT_A4R4G4B4);
  const Pixels one{1, 1, {0x80ffffffu}};
  struct Case {
    D3DFORMAT asked, made;
  };
  // The replacement keeps alpha where the requested format is DXT3 or A4R4G4B4, while DXT1 becomes
  // the format without alpha.
  const Case cases[] = {{D3DFMT_DXT1, D3DFMT_X8R8G8B8}, {D3DFMT_DXT3, D3DFMT_A8R8G8B8}, {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    device.creates.clear();
    ASSERT_EQ(D3D_OK, LoadAsManager(d3dx8test::MakePng(one, true), c.asked));
    // at() throws if no creation was recorded, where operator[] would read out of bounds.
    EXPECT_EQ(c.made, device.creates.at(0).format);
    texture->Release();
    texture = nullptr;
  }
}

TEST_F(TextureTest, ColourKeyMakesExactMatchesTransparentBlack) {
  // The second pixel is a single green step away from the key, so any tolerance in the match would
  // wrongly clear it too.
  const Pixels keyed{2, 1, {0xff00ff00u, 0xff00fe00u}};
  // A 24-bit file stores no alpha. Its pixels count as opaque, which is why the key below has
  // alpha 0xff.
  const Bytes file = d3dx8test::MakeBmp(keyed, 24);
  // One level and no filtering, so neither resizing nor mip averaging can blend the two pixels
  // before they are checked.
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(&device, file.data(), static_cast<UINT>(file.size()), 0, 0, 1, 0,
                                                        D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                        D3DX_FILTER_NONE, 0xff00ff00u, nullptr, nullptr, &texture));
  EXPECT_EQ(0u, Made()->Pixel(0, 0, 0));
  EXPECT_EQ(0xff00fe00u, Made()->Pixel(0, 1, 0));
}

TEST_F(TextureTest, SourceInfoDescribesTheFile) {
  const Bytes file = d3dx8test::MakeTga(Pixels{3, 5, std::vector<uint32_t>(15, 0)}, 24);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileInMemoryEx(&device, file.data(), static_cast<UINT>(file.size()), 0, 0, 0, 0,
                                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                        &info, nullptr, &texture));
  // The info gives the file's own 3 x 5, not the 4 x 8 of the texture made from it. The format
  // below is likewise the file's 24-bit one, which this device does not offer for textures.
  EXPECT_EQ(3u, info.Width);
  EXPECT_EQ(5u, info.Height);
  EXPECT_EQ(1u, info.Depth);
  EXPECT_EQ(1u, info.MipLevels);
  EXPECT_EQ(D3DFMT_R8G8B8, info.Format);
  EXPECT_EQ(D3DRTYPE_TEXTURE, info.ResourceType);
  EXPECT_EQ(D3DXIFF_TGA, info.ImageFileFormat);
}

TEST_F(TextureTest, FailuresAreToldApartAndLeaveNoTexture) {
  const Bytes good = d3dx8test::MakeTga(kRamp, 32);
  const Bytes junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  // Starts out as a non-null pointer that is never used as a texture, so the check for null proves
  // that the failing call cleared it.
  IDirect3DTexture8* out = reinterpret_cast<IDirect3DTexture8*>(&device);  // must come back null

  EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileInMemoryEx(&device, junk.data(), 12, 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                                     D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                                     nullptr, nullptr, &out));
  EXPECT_EQ(nullptr, out);
  // Bad data is detected before the device is asked for anything.
  EXPECT_TRUE(device.creates.empty());

  // Four argument errors in turn: no device, no data, zero size and no place for the result. They
  // report a bad call, which keeps them distinct from unreadable image data.
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileInMemory(nullptr, good.data(), 40, &out));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileInMemory(&device, nullptr, 40, &out));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileInMemory(&device, good.data(), 0, &out));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileInMemory(&device, good.data(), 40, nullptr));
  // The data is complete here, so the filter argument 6 alone causes the refusal.
  EXPECT_EQ(D3DERR_INVALIDCALL,
            D3DXCreateTextureFromFileInMemoryEx(&device, good.data(), static_cast<UINT>(good.size()), 0, 0, 0, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 6, D3DX_DEFAULT, 0, nullptr, nullptr, &out));

  // The device's own error must come through unchanged, so a caller can recognise a lack of video
  // memory.
  device.createResult = D3DERR_OUTOFVIDEOMEMORY;
  EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, LoadAsManager(good));
  EXPECT_EQ(nullptr, texture);
  // Put the device back in order, so that the next case fails only for its own reason.
  device.createResult = D3D_OK;

  // This failure comes after the texture has been created, so the loader has to release it before
  // returning.
  device.lockFails = true;
  EXPECT_EQ(D3DERR_INVALIDCALL, LoadAsManager(good));
  EXPECT_EQ(nullptr, texture);  // and TearDown checks it was released
  device.lockFails = false;

  // With no format left there is nothing to fall back to, which is reported differently from a
  // failed creation.
  device.d3d.textureFormats.clear();
  EXPECT_EQ(D3DERR_NOTAVAILABLE, LoadAsManager(good));
  EXPECT_EQ(nullptr, texture);
}

TEST_F(TextureTest, CreateTextureMakesRenderTargetsAsAsked) {
  ASSERT_EQ(D3D_OK, D3DXCreateTexture(&device, 512, 512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                      &texture));
  ASSERT_EQ(1u, device.creates.size());
  const FakeDevice::CreateCall& c = device.creates[0];
  EXPECT_EQ(512u, c.width);
  EXPECT_EQ(512u, c.height);
  EXPECT_EQ(1u, c.levels);
  EXPECT_EQ(DWORD(D3DUSAGE_RENDERTARGET), c.usage);
  EXPECT_EQ(D3DFMT_X8R8G8B8, c.format);
  EXPECT_EQ(D3DPOOL_DEFAULT, c.pool);
  EXPECT_EQ(0, Made()->levels[0].writes);  // nothing is written into a new texture

  // Drop the first texture before the pointer is used again for the failing call.
  texture->Release();
  texture = nullptr;
  device.createResult = D3DERR_OUTOFVIDEOMEMORY;
  EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, D3DXCreateTexture(&device, 512, 512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                                       D3DPOOL_DEFAULT, &texture));
  EXPECT_EQ(nullptr, texture);
  // A null device is refused as a bad call even though the other arguments are usable.
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTexture(nullptr, 1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture));
}

TEST_F(TextureTest, RequirementsFollowTheDevicesCaps) {
  struct Case {
    const char* name;
    DWORD textureCaps;
    UINT maxSide, width, height, levels;
    UINT outWidth, outHeight, outLevels;
  };
  // A size of 0 or D3DX_DEFAULT becomes 256, and 0 levels means a full chain. With powers of two,
  // 300 x 200 grows to 512 x 256 and 10 levels, or stops at 256 if the device allows no more.
  // Square-only raises 64 x 16 to 64 x 64, and 20 levels for 8 x 8 are cut to the 4 that exist.
  const Case cases[] = {
      {"defaults", 0, 4096, 0, D3DX_DEFAULT, 0, 256, 256, 9},
      {"free sizes kept", 0, 4096, 300, 200, 1, 300, 200, 1},
      {"powers of two", D3DPTEXTURECAPS_POW2, 4096, 300, 200, 0, 512, 256, 10},
      {"clamped", D3DPTEXTURECAPS_POW2, 256, 300, 200, 0, 256, 256, 9},
      {"square only", D3DPTEXTURECAPS_SQUAREONLY, 4096, 64, 16, 0, 64, 64, 7},
      {"too many levels", 0, 4096, 8, 8, 20, 8, 8, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.caps.TextureCaps = c.textureCaps;
    device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = c.maxSide;
    // The call reads the requested values and writes the adjusted ones into the same variables, so
    // the constant table is copied first.
    UINT w = c.width, h = c.height, levels = c.levels;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    ASSERT_EQ(D3D_OK, D3DXCheckTextureRequirements(&device, &w, &h, &levels, 0, &format, D3DPOOL_MANAGED));
    EXPECT_EQ(c.outWidth, w);
    EXPECT_EQ(c.outHeight, h);
    EXPECT_EQ(c.outLevels, levels);
    // An unknown format is also filled in, with the same choice in each case.
    EXPECT_EQ(D3DFMT_A8R8G8B8, format);
  }
}

TEST_F(TextureTest, DiskFilesAcceptWindowsSeparators) {
  const std::filesystem::path dir = std::filesystem::path(FENMARROW_BINARY_DIR) / "d3dx8_texture_test" / "Texture";
  std::filesystem::create_directories(dir);
  const Bytes file = d3dx8test::MakeTga(kRamp, 32);
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded. Binary mode keeps the image bytes from being altered as line ends.
  std::ofstream(dir / "ramp.tga", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

  // Only the last separator is a backslash; joining with an empty name leaves the parent path
  // ending in a native one. The load succeeds only if the loader accepts the mix.
  const std::string windowsPath = (dir.parent_path() / "").string() + "Texture\\ramp.tga";
  ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileExA(&device, windowsPath.c_str(), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                 D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                 &texture));
  // Index 5 in a 4-wide image is row 1, column 1, since 1 * 4 + 1 = 5.
  EXPECT_EQ(kRamp.argb[5], Made()->Pixel(0, 1, 1));
  texture->Release();
  texture = nullptr;

  // A file that cannot be opened gives the same code as unreadable data, whereas a null path is a
  // bad call.
  EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileA(&device, (dir / "missing.tga").c_str(), &texture));
  EXPECT_EQ(nullptr, texture);
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileA(&device, nullptr, &texture));
}

}  // namespace
