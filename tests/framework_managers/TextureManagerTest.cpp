#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "FakeDevice.h"
#include "TextureManager.h"

namespace {

using fenmarrow_test::FakeD3D;
using fenmarrow_test::FakeDevice;
using fenmarrow_test::FakeSurface;
using fenmarrow_test::FakeTexture;

// What the creation calls were asked and what they answer, shared with the stand-ins below.
struct Creation {
  UINT width, height, levels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  DWORD filter, mipFilter;
  D3DCOLOR colourKey;
  bool extras;  // a source-info record or palette was passed
  std::string path;
};
// One message box as requested. The texts are copied, since the caller's pointers need not outlive
// the call.
struct Box {
  HWND owner;
  std::string text, caption;
  UINT type;
};
struct Recorder {
  std::deque<HRESULT> results;  // next answers; empty: success
  std::vector<Creation> creations;
  std::vector<Box> boxes;
  std::vector<HCURSOR> cursors;
  FakeDevice* device = nullptr;  // makes the textures, and counts them with its other resources
};
Recorder* g_recorder = nullptr;

HRESULT NextResult(const Creation& c, IDirect3DTexture8** out) {
  g_recorder->creations.push_back(c);
  HRESULT result = D3D_OK;
  if (!g_recorder->results.empty()) {
    result = g_recorder->results.front();
    g_recorder->results.pop_front();
  }
  *out = SUCCEEDED(result) ? new FakeTexture(g_recorder->device, c.width, c.height, 1, c.usage, c.format, c.pool)
                            : nullptr;
  return result;
}

HRESULT WINAPI FakeFromMemory(LPDIRECT3DDEVICE8, LPCVOID, UINT, UINT width, UINT height, UINT levels, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR key,
                              D3DXIMAGE_INFO* info, PALETTEENTRY* palette, LPDIRECT3DTEXTURE8* out) {
  // The image bytes are ignored, so their content doesn't matter. The two optional records are
  // folded into one flag.
  return NextResult({width, height, levels, usage, format, pool, filter, mipFilter, key, info || palette, {}}, out);
}

HRESULT WINAPI FakeFromFile(LPDIRECT3DDEVICE8, LPCSTR path, UINT width, UINT height, UINT levels, DWORD usage,
                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR key,
                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette, LPDIRECT3DTEXTURE8* out) {
  return NextResult({width, height, levels, usage, format, pool, filter, mipFilter, key, info || palette, path}, out);
}

HRESULT WINAPI FakeCreateTexture(LPDIRECT3DDEVICE8, UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, LPDIRECT3DTEXTURE8* out) {
  // This call has no filters, colour key or path, so those are logged as zero and empty.
  return NextResult({width, height, levels, usage, format, pool, 0, 0, 0, false, {}}, out);
}

int FakeMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  g_recorder->boxes.push_back({owner, text, caption, type});
  return IDOK;
}

HCURSOR FakeSetCursor(HCURSOR cursor) {
  g_recorder->cursors.push_back(cursor);
  return nullptr;
}

// An arbitrary value that is compared but never used as a window.
HWND const kWindow = reinterpret_cast<HWND>(0x1234);
const BYTE kImage[4] = {1, 2, 3, 4};

class TextureManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_recorder = &recorder;
    recorder.device = &device;
    // Replaced before any Init or Load, so no call reaches the real loader, message box or cursor.
    manager->services = {&FakeFromMemory, &FakeFromFile, &FakeCreateTexture, &FakeMessageBox, &FakeSetCursor};
    device.caps.MaxTextureWidth = 2048;
  }
  void TearDown() override {
    // Must come before the count is checked, because the tests leave their textures loaded.
    manager->ReleaseAll();
    EXPECT_EQ(live, 0) << "every texture and surface released";
    // Every format check asks about plain textures on the first adapter's HAL device.
    for (const FakeD3D::FormatCheck& c : d3d.checks) {
      EXPECT_EQ(c.adapter, 0u);
      EXPECT_EQ(c.type, D3DDEVTYPE_HAL);
      EXPECT_EQ(c.adapterFormat, D3DFMT_X8R8G8B8);
      EXPECT_EQ(c.usage, 0u);
      EXPECT_EQ(c.resourceType, D3DRTYPE_TEXTURE);
    }
    g_recorder = nullptr;
  }

  // The formats are set first because the manager's Init asks for them. A test may call this again
  // to change the formats or limits.
  void Init(std::set<D3DFORMAT> formats) {
    d3d.textureFormats = std::move(formats);
    manager->Init(&d3d, &device, D3DFMT_X8R8G8B8, kWindow);
  }
  TextureSlot Load(const char* name, const char* folder = "Texture\\", BYTE reuse = 0) {
    return manager->LoadFromMemory(kImage, sizeof kImage, name, folder, reuse);
  }

  // Members are destroyed in reverse order, so the manager goes first, while the device and the
  // Direct3D object it points to still exist.
  Recorder recorder;
  FakeDevice device;
  int& live = device.live;
  FakeD3D d3d;
  std::unique_ptr<TextureManager> manager = std::make_unique<TextureManager>();
};

TEST_F(TextureManagerTest, InitPicksTheFirstCompressedFormatAndTheRetryFormat) {
  struct Case {
    std::set<D3DFORMAT> formats;
    BYTE supported;
    D3DFORMAT compressed, fallback;
  };
  // The sets are chosen to show the order of preference: DXT1 wins over DXT5, DXT3 over DXT2 and
  // DXT5, and DXT4 over DXT5. The retry format is A1R5G5B5 where it is offered and R5G6B5
  // otherwise.
  const Case cases[] = {
      {{}, 0, D3DFMT_UNKNOWN, D3DFMT_R5G6B5},  // the layer's own device: no DXT at all
      {{D3DFMT_A1R5G5B5, D3DFMT_DXT1, D3DFMT_DXT5}, 1, D3DFMT_DXT1, D3DFMT_A1R5G5B5},
      {{D3DFMT_DXT5, D3DFMT_DXT2, D3DFMT_DXT3}, 1, D3DFMT_DXT3, D3DFMT_R5G6B5},
      {{D3DFMT_DXT4, D3DFMT_DXT5}, 1, D3DFMT_DXT4, D3DFMT_R5G6B5},
  };
  for (const Case& c : cases) {
    // A new manager for each case, so nothing chosen earlier can carry over.
    auto fresh = std::make_unique<TextureManager>();
    d3d.textureFormats = c.formats;
    fresh->Init(&d3d, &device, D3DFMT_X8R8G8B8, kWindow);
    EXPECT_EQ(fresh->compressionSupported, c.supported);
    EXPECT_EQ(fresh->fallbackFormat, c.fallback);
    if (c.supported) {
      EXPECT_EQ(fresh->compressedFormat, c.compressed);
    }
  }
  // The loop used its own managers, so this one hasn't been initialised yet.
  EXPECT_EQ(manager->maxTextureWidth, 0);
  Init({});
  EXPECT_EQ(manager->maxTextureWidth, 2048);
  EXPECT_EQ(manager->device, &device);
  EXPECT_EQ(manager->window, kWindow);
  EXPECT_EQ(manager->adapterFormat, D3DFMT_X8R8G8B8);
}

TEST_F(TextureManagerTest, FormatByNameAndCompression) {
  Init({D3DFMT_DXT1});
  struct Case {
    const char* name;
    BYTE enabled;
    D3DFORMAT format;
  };
  // Names ending in .tga or .bmps, in either case, are loaded in the file's own format even with
  // compression on. A plain .bmp is compressed, so the match must include the final s.
  const Case cases[] = {
      {"digit_A.JPG", 1, D3DFMT_DXT1}, {"grass5.tga", 1, D3DFMT_UNKNOWN}, {"leaves.TGA", 1, D3DFMT_UNKNOWN},
      {"trees.bmps", 1, D3DFMT_UNKNOWN}, {"WATER.BMPS", 1, D3DFMT_UNKNOWN}, {"sky.bmp", 1, D3DFMT_DXT1},
      {"sky.bmp", 0, D3DFMT_UNKNOWN},
  };
  for (const Case& c : cases) {
    manager->compressionEnabled = c.enabled;
    Load(c.name);
    const Creation& made = recorder.creations.back();
    EXPECT_EQ(made.format, c.format) << c.name;
    EXPECT_EQ(made.width, 0u);
    EXPECT_EQ(made.height, 0u);
    EXPECT_EQ(made.levels, 0u) << "a full mip chain";
    EXPECT_EQ(made.usage, 0u);
    EXPECT_EQ(made.pool, D3DPOOL_MANAGED);
    EXPECT_EQ(made.filter, D3DX_DEFAULT);
    EXPECT_EQ(made.mipFilter, D3DX_DEFAULT);
    EXPECT_EQ(made.colourKey, 0u);
    EXPECT_FALSE(made.extras);
  }
  Init({});
  Load("digit_A.JPG");
  EXPECT_EQ(recorder.creations.back().format, D3DFMT_UNKNOWN) << "no DXT: the decoded format is kept";
}

TEST_F(TextureManagerTest, FailedLoadIsRetriedSmallerInSixteenBits) {
  struct Case {
    UINT maxWidth;
    UINT side;
  };
  // The retry's side is 256 or the device's largest width if that is smaller: 2048 gives 256 and
  // 128 gives 128. A limit of 0 counts as none and gives 256.
  for (const Case& c : {Case{2048, 256}, Case{128, 128}, Case{0, 256} /* caps without a limit */}) {
    device.caps.MaxTextureWidth = c.maxWidth;
    Init({D3DFMT_A1R5G5B5});
    recorder.creations.clear();
    // Just the first attempt fails; with the queue empty again, the retry succeeds.
    recorder.results = {D3DXERR_INVALIDDATA};
    const TextureSlot slot = Load("rock.jpg");
    ASSERT_EQ(recorder.creations.size(), 2u);
    EXPECT_EQ(recorder.creations[1].width, c.side);
    EXPECT_EQ(recorder.creations[1].height, c.side);
    EXPECT_EQ(recorder.creations[1].format, D3DFMT_A1R5G5B5);
    EXPECT_EQ(recorder.creations[1].levels, 0u);
    EXPECT_EQ(manager->entries[slot.textureId].loaded, 1);
    EXPECT_NE(manager->GetTexture(slot), nullptr);
  }
  EXPECT_TRUE(recorder.boxes.empty()) << "a retry that works says nothing";
}

TEST_F(TextureManagerTest, SecondFailureWarnsAndStillTakesAnEntry) {
  Init({});
  struct Case {
    HRESULT second;
    const char* text;
  };
  // The text depends on the second result, as the first is the same in each case. Only
  // D3DERR_OUTOFVIDEOMEMORY gets the memory message; E_OUTOFMEMORY gets the general one.
  const Case cases[] = {
      {D3DERR_OUTOFVIDEOMEMORY, "Not enought video memory to load rock.jpg. There why some objects will be white color."},
      {D3DXERR_INVALIDDATA, "Texture rock.jpg not loaded. There why some objects will be white color."},
      {E_OUTOFMEMORY, "Texture rock.jpg not loaded. There why some objects will be white color."},
  };
  int expectedId = 0;
  for (const Case& c : cases) {
    recorder.results = {D3DERR_OUTOFVIDEOMEMORY, c.second};
    recorder.boxes.clear();
    recorder.cursors.clear();
    const TextureSlot slot = Load("rock.jpg");
    EXPECT_EQ(slot.textureId, expectedId++) << "the failed entry is used up";
    EXPECT_EQ(manager->entries[slot.textureId].loaded, 0);
    EXPECT_EQ(manager->GetTexture(slot), nullptr);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].owner, kWindow);
    EXPECT_EQ(recorder.boxes[0].text, c.text);
    EXPECT_EQ(recorder.boxes[0].caption, "Warning!");
    EXPECT_EQ(recorder.boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(recorder.cursors, std::vector<HCURSOR>{nullptr}) << "the cursor is hidden again";
  }
  device.textureBindings.clear();
  // Id 0 belongs to a load that failed: a valid entry without a texture, so the stage is cleared
  // and not left with its old texture.
  manager->SetTexture(0, TextureSlot{{}, {}, 0});
  ASSERT_EQ(device.textureBindings.size(), 1u);
  EXPECT_EQ(device.textureBindings[0].texture, nullptr) << "binds no texture";

  manager->suppressWarnings = 1;
  recorder.boxes.clear();
  // Both attempts have to fail, or there would be nothing to warn about.
  recorder.results = {E_FAIL, E_FAIL};
  Load("quiet.jpg");
  EXPECT_TRUE(recorder.boxes.empty());
}

TEST_F(TextureManagerTest, WithoutDeviceNothingLoadsOrBinds) {
  // Loaded before Init, so the manager has no device. The slot still gets its names, but has id -1
  // and takes no entry.
  const TextureSlot slot = Load("digit_0.JPG", "Digits\\");
  EXPECT_EQ(slot.textureId, -1);
  EXPECT_STREQ(slot.fileName, "digit_0.JPG");
  EXPECT_STREQ(slot.folder, "Digits\\");
  EXPECT_EQ(manager->count, 0);
  EXPECT_TRUE(recorder.creations.empty());
  manager->SetTexture(0, slot);
  // Id -1 would normally unbind the stage; without a device the call does nothing.
  EXPECT_TRUE(device.textureBindings.empty());
  // Init has to accept a null device.
  manager->Init(&d3d, nullptr, D3DFMT_X8R8G8B8, kWindow);
  EXPECT_EQ(manager->device, nullptr);
}

TEST_F(TextureManagerTest, ReuseFindsTheSameNameAndFolder) {
  Init({});
  const TextureSlot a = Load("sand.jpg");
  const TextureSlot b = Load("sand.jpg");
  EXPECT_NE(a.textureId, b.textureId) << "without reuse every load is a new entry";
  const size_t made = recorder.creations.size();
  // Two entries match by now, and the first one is returned.
  EXPECT_EQ(Load("sand.jpg", "Texture\\", 1).textureId, a.textureId);
  EXPECT_EQ(recorder.creations.size(), made) << "nothing created";
  // A different folder or a different case is no match, even with reuse on, and gets a new entry.
  EXPECT_NE(Load("sand.jpg", "Other\\", 1).textureId, a.textureId);
  EXPECT_NE(Load("Sand.jpg", "Texture\\", 1).textureId, a.textureId) << "names compare case-sensitively";
}

TEST_F(TextureManagerTest, SetTextureChecksIdAndStage) {
  Init({});
  const TextureSlot slot = Load("sand.jpg");
  IDirect3DTexture8* texture = manager->GetTexture(slot);
  ASSERT_NE(texture, nullptr);
  manager->SetTexture(3, slot);
  manager->SetTexture(9, TextureSlot{});  // id -1 unbinds whatever stage is named
  // Stage 8 is refused for a real texture, as the stages run from 0 to 7. The ids that follow are
  // refused too: 1 equals the count and is the first one unused, -2 is negative but not the
  // unbinding -1, and 5000 is far past the end.
  manager->SetTexture(8, slot);
  manager->SetTexture(0, TextureSlot{{}, {}, 1});
  manager->SetTexture(0, TextureSlot{{}, {}, -2});
  manager->SetTexture(0, TextureSlot{{}, {}, 5000});
  // Of the six calls two reach the device: the valid binding and the unbinding.
  ASSERT_EQ(device.textureBindings.size(), 2u);
  EXPECT_EQ(device.textureBindings[0].stage, 3u);
  EXPECT_EQ(device.textureBindings[0].texture, texture);
  EXPECT_EQ(device.textureBindings[1].stage, 9u);
  EXPECT_EQ(device.textureBindings[1].texture, nullptr);
  EXPECT_EQ(manager->GetTexture(TextureSlot{{}, {}, 1}), nullptr);
}

TEST_F(TextureManagerTest, ReleaseAllKeepsIdsThatThenBindNothing) {
  Init({});
  const TextureSlot a = Load("a.jpg");
  Load("b.jpg");
  const TextureSlot depth = manager->CreateBlank(64, 64, 2, 0);
  // Two textures and one depth surface.
  EXPECT_EQ(live, 3);
  manager->ReleaseAll();
  EXPECT_EQ(live, 0);
  // The entries stay counted, so slots that callers still hold keep their meaning; they now refer
  // to entries with nothing loaded.
  EXPECT_EQ(manager->count, 3);
  EXPECT_EQ(manager->entries[depth.textureId].loaded, 0);
  manager->SetTexture(0, a);
  ASSERT_EQ(device.textureBindings.size(), 1u);
  EXPECT_EQ(device.textureBindings[0].texture, nullptr);
}

TEST_F(TextureManagerTest, FullTableRefusesAndLongNamesAreCut) {
  Init({});
  // Jumps to the last free entry without filling the table.
  manager->count = TextureManager::kMaxTextures - 1;
  const std::string longName(300, 'x');
  const TextureSlot last = Load((longName + ".jpg").c_str(), longName.c_str());
  EXPECT_EQ(last.textureId, TextureManager::kMaxTextures - 1);
  // Cut to leave room for the terminating zero. The x's alone fill the field, so the extension is
  // lost.
  EXPECT_EQ(std::string(last.fileName), longName.substr(0, kTextureNameSize - 1));
  EXPECT_EQ(std::string(manager->entries[last.textureId].folder), longName.substr(0, kTextureNameSize - 1));

  const size_t made = recorder.creations.size();
  // The three ways to make an entry each check for a full table before they create anything, and
  // the count stays at the limit.
  EXPECT_EQ(Load("one-too-many.jpg").textureId, -1);
  EXPECT_EQ(manager->CreateBlank(64, 64, 1, 0).textureId, -1);
  EXPECT_EQ(manager->LoadFromFile("one-too-many.jpg", "", 0).textureId, -1);
  EXPECT_EQ(recorder.creations.size(), made) << "nothing created past the table";
  EXPECT_EQ(manager->count, TextureManager::kMaxTextures);
}

TEST_F(TextureManagerTest, RenderTargetsAroundADeviceReset) {
  Init({});
  // Init reads the limit from the caps, so it has to run again after the change. The retry side is
  // now 64, which can be told apart from the usual 256.
  device.caps.MaxTextureWidth = 64;
  manager->Init(&d3d, &device, D3DFMT_X8R8G8B8, kWindow);
  const TextureSlot image = Load("a.jpg");
  const TextureSlot target = manager->CreateBlank(512, 256, 1, 0);
  const Creation made = recorder.creations.back();
  // Kind 1 is a render target: default pool, the adapter's format and a single level.
  EXPECT_EQ(made.usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(made.pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(made.format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(made.levels, 1u);
  // This flag acts on the device's own creation methods. Textures come from FakeCreateTexture and
  // are not affected.
  device.createFails = true;  // the depth surface works only at the smaller retry size
  const TextureSlot depth = manager->CreateBlank(512, 512, 2, 0);
  // The sides asked for in turn: the full 512, then the retry at 64.
  EXPECT_EQ(device.depthSurfaceSides, (std::vector<UINT>{512, 64}));
  EXPECT_EQ(manager->entries[depth.textureId].loaded, 0);
  ASSERT_EQ(recorder.boxes.size(), 1u);
  // A blank has no file name, hence the gap before the full stop.
  EXPECT_EQ(recorder.boxes[0].text, "Not enought video memory to load . There why some objects will be white color.");
  device.createFails = false;
  // Also tries entries that never loaded. The entry kept the 512 first asked for and not the
  // retry's 64, so the surface comes back at full size.
  manager->RecreateRenderTargets();
  EXPECT_EQ(manager->entries[depth.textureId].loaded, 1) << "a missing target is made again";
  EXPECT_EQ(manager->entries[depth.textureId].width, 512) << "with the size asked for";
  EXPECT_EQ(live, 3);

  // Direct3D 8 can't reset a device while default-pool resources exist, so they are released
  // before a reset and made again after it. The image is in the managed pool and stays.
  manager->ReleaseRenderTargets();
  EXPECT_EQ(live, 1) << "only the default-pool objects go";
  EXPECT_NE(manager->GetTexture(image), nullptr);
  manager->RecreateRenderTargets();
  manager->RecreateRenderTargets();  // twice: live targets are not made again
  EXPECT_EQ(live, 3);
  EXPECT_EQ(manager->entries[target.textureId].loaded, 1);
  EXPECT_EQ(manager->GetSurface(depth, 0), manager->entries[depth.textureId].surface);

  // With reuse on, a render target is found by its size, while a depth surface may be larger than
  // asked: 256 x 256 is served by the 512 x 512 one.
  EXPECT_EQ(manager->CreateBlank(512, 256, 1, 1).textureId, target.textureId) << "reuse of the same size";
  EXPECT_EQ(manager->CreateBlank(256, 256, 2, 1).textureId, depth.textureId) << "a larger depth surface fits";
  EXPECT_EQ(manager->CreateBlank(64, 64, 3, 0).textureId, -1) << "no such kind";
  EXPECT_EQ(manager->GetLevelDesc(target).Width, 512u);
  // A slot without a texture gives a description of zeros.
  EXPECT_EQ(manager->GetLevelDesc(TextureSlot{}).Width, 0u);
}

TEST_F(TextureManagerTest, FromDiskJoinsFolderAndNameAndReloadsWithoutLeaking) {
  Init({D3DFMT_DXT3});
  // The name "none" and an empty name are turned away before the loader is called, as the single
  // creation counted below shows.
  EXPECT_EQ(manager->LoadFromFile("none", "Texture\\", 0).textureId, -1);
  EXPECT_EQ(manager->LoadFromFile("", "Texture\\", 0).textureId, -1);
  const TextureSlot slot = manager->LoadFromFile("grass.tga", "Texture/", 0);
  ASSERT_EQ(recorder.creations.size(), 1u);
  // Folder and name are joined as they are; the separator has to be part of the folder.
  EXPECT_EQ(recorder.creations[0].path, "Texture/grass.tga");
  EXPECT_EQ(recorder.creations[0].format, D3DFMT_DXT3) << "DXT3 keeps alpha";
  EXPECT_EQ(manager->entries[slot.textureId].fromMemory, 0);
  EXPECT_EQ(manager->LoadFromFile("grass.tga", "Texture/", 1).textureId, slot.textureId);
  EXPECT_EQ(recorder.creations.size(), 1u) << "a loaded match is returned as it is";

  // One failure makes the reload go through its retry as well: creation 1 is the failed attempt
  // and creation 2 the smaller one that succeeds.
  recorder.results = {E_FAIL};
  manager->Reload("grass.tga", "Texture/");
  ASSERT_EQ(recorder.creations.size(), 3u);
  EXPECT_EQ(recorder.creations[1].format, D3DFMT_UNKNOWN) << "reloads choose like loads from memory";
  EXPECT_EQ(recorder.creations[2].format, D3DFMT_UNKNOWN) << "the disk retry keeps the file's format";
  EXPECT_EQ(recorder.creations[2].width, 256u);
  EXPECT_EQ(live, 1) << "the old texture was released, not leaked";
  EXPECT_TRUE(recorder.boxes.empty()) << "reloads say nothing";
}

}  // namespace
