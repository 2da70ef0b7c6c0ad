// SaverApp: device creation with its fallbacks, the gamma ramp, the base device states and the
// loading screen.
#include <cmath>
#include <cstring>

#include <d3dx8.h>

#include "BufferManager.h"
#include "SaverApp.h"
#include "TextureManager.h"
#include "VertexTypes.h"

namespace {

// One background and four corner boxes. DrawLoadingScreen takes index 0 as the background and
// indices 1 to 4 in the order of its own boxes table, so the ids below and that table must change
// together.
constexpr int kLoadingImageCount = 5;
// Drawing order: background, bottom-right box, bottom-left, top-left, top-right.
constexpr int kLoadingImages[kLoadingImageCount] = {497, 493, 494, 496, 495};
// Edge length for the second loading attempt, which also drops to a 16-bit format to ask less of
// the device.
constexpr UINT kLoadingRetrySize = 128;
// Box size in pixels; DrawLoadingScreen turns it into fractions of the viewport, so the boxes keep
// their pixel size at any resolution.
constexpr float kLoadingBoxWidth = 256.0f;
constexpr float kLoadingBoxHeight = 128.0f;
constexpr UINT kSafeWidth = 640;
constexpr UINT kSafeHeight = 480;
constexpr DWORD kWhite = 0xFFFFFFFF;

// A "CustomData" image of the program as a managed texture, with one smaller 16-bit retry; null
// when neither can be made (the box is then drawn untextured).
IDirect3DTexture8* LoadCustomDataTexture(IDirect3DDevice8* device, int id) {
  // A null module means the running program itself. The resource bytes stay part of the loaded
  // module, so nothing here frees them.
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), "CustomData");
  if (found == nullptr) {
    return nullptr;
  }
  HGLOBAL loaded = LoadResource(nullptr, found);
  const void* data = LockResource(loaded);
  const DWORD size = SizeofResource(nullptr, found);
  if (data == nullptr || size == 0) {
    return nullptr;
  }
  IDirect3DTexture8* texture = nullptr;
  // The zeros and D3DFMT_UNKNOWN take size and format from the image itself. Because of the &&,
  // the second call runs only after the first has failed. Its R5G6B5 format has no alpha channel,
  // so a box loaded that way covers its whole rectangle instead of blending. The caller owns the
  // returned reference and must release it.
  if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, data, size, 0, 0, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                 D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture)) &&
      FAILED(D3DXCreateTextureFromFileInMemoryEx(device, data, size, kLoadingRetrySize, kLoadingRetrySize, 0, 0,
                                                 D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                 nullptr, nullptr, &texture))) {
    return nullptr;
  }
  return texture;
}

}  // namespace

// Both branches stay inside 16 bits, so the final mask loses nothing. Setting 0 gives slope 56 and
// ends at 255 * 56 = 14280; setting 100 gives slope 256 and ends at 65280. Setting 200 gives k =
// 106, so the ramp starts at 65355 - 106 * 255 = 38325 and ends at 65355.
void BuildGammaRamp(int gmCntrl, D3DGAMMARAMP* ramp) {
  const int g = gmCntrl & 0xFF;  // the setting is a byte
  for (int i = 0; i < 256; ++i) {
    long entry = 0;
    if (g <= 100) {
      entry = static_cast<long>(2 * g + 56) * i;
    } else {
      // k is truncated: at 101 the value 254.5 becomes 254 and the first entry is 65355 - 64770 =
      // 585, the lowest start this branch can produce.
      const int k = static_cast<int>(256.0 - 1.5 * (g - 100));
      entry = 65355L - static_cast<long>(k) * (255 - i);
    }
    const WORD value = static_cast<WORD>(entry & 0xFFFF);
    ramp->red[i] = ramp->green[i] = ramp->blue[i] = value;
  }
}

// Fills presentParams for one of four set-ups, replaces what the adapter refuses, and tries a
// reduced set-up if creation fails. presentParams is a member because ResetLostDevice passes the
// same record to Reset, so it must go on describing the device that was really created.
int SaverApp::CreateDevice(HWND window) {
  IDirect3D8* direct3D = videoSettings.direct3D;
  if (direct3D == nullptr) {
    return 2;
  }
  D3DDISPLAYMODE desktop{};
  const bool haveDesktop = SUCCEEDED(direct3D->GetAdapterDisplayMode(0, &desktop));
  // A missing desktop mode is fatal only when the back buffer is to copy the desktop. Otherwise
  // desktop stays zero-filled and the test window takes its format from videoSettings.
  if (!haveDesktop && settings.UseDesktopSettings) {
    log.Write("Cant get Desktop DisplayMode!");
    return 1;
  }
  // A 24-bit desktop cannot be a back buffer; the 16-bit format stands in.
  const D3DFORMAT desktopFormat = desktop.Format == D3DFMT_R8G8B8 ? D3DFMT_R5G6B5 : desktop.Format;

  std::memset(&presentParams, 0, sizeof(presentParams));
  RECT client{};
  if (debugWindowed) {
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 800, 600, SWP_SHOWWINDOW);
    GetClientRect(window, &client);
    presentParams.BackBufferWidth = static_cast<UINT>(client.right - client.left);
    presentParams.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
    presentParams.BackBufferFormat = desktop.Format;
    presentParams.BackBufferCount = 0;
    presentParams.Windowed = TRUE;
  } else if (mode == kModeTest) {
    // The test window shows the picture inside itself, at its client size.
    GetClientRect(window, &client);
    presentParams.BackBufferWidth = static_cast<UINT>(client.right - client.left);
    presentParams.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
    presentParams.BackBufferFormat = haveDesktop ? desktopFormat : videoSettings.format;
    presentParams.BackBufferCount = 1;
    presentParams.Windowed = TRUE;
  } else if (settings.UseDesktopSettings) {
    GetClientRect(mainWindow, &client);
    presentParams.BackBufferWidth = static_cast<UINT>(client.right - client.left);
    presentParams.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
    presentParams.BackBufferFormat = desktopFormat;
    presentParams.BackBufferCount = 1;
    presentParams.Windowed = FALSE;
  } else {
    presentParams.BackBufferWidth = static_cast<UINT>(videoSettings.width);
    presentParams.BackBufferHeight = static_cast<UINT>(videoSettings.height);
    presentParams.BackBufferFormat = videoSettings.format;
    presentParams.BackBufferCount = 1;
    presentParams.Windowed = FALSE;
  }
  // Direct3D 8 accepts multisampling only together with the discard swap effect, so this line and
  // the next belong together.
  presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParams.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(videoSettings.multiSampleType);
  presentParams.EnableAutoDepthStencil = TRUE;
  presentParams.AutoDepthStencilFormat = videoSettings.depthFormat;

  const D3DFORMAT backFormat = presentParams.BackBufferFormat;
  // The depth format was chosen apart from the back buffer format settled above, so the pair is
  // tested here; a 16-bit depth buffer replaces one that does not match.
  if (FAILED(direct3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, backFormat, backFormat,
                                              presentParams.AutoDepthStencilFormat))) {
    presentParams.AutoDepthStencilFormat = D3DFMT_D16;
  }
  if (FAILED(direct3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, backFormat, !presentParams.Windowed,
                                                  presentParams.MultiSampleType))) {
    presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
  }

  // Software processing is the default and remains so when no device is selected or when its caps
  // fail either test below.
  DWORD behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  const VideoDevice* selected = videoSettings.CurrentDevice();
  if (selected != nullptr && (selected->caps.DevCaps & D3DDEVCAPS_TLVERTEXSYSTEMMEMORY) != 0 &&
      selected->caps.VertexShaderVersion >= D3DVS_VERSION(1, 0)) {
    behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  }

  // Cleared before each attempt so that a failure leaves null, which FrameStep answers with
  // E_FAIL.
  device = nullptr;
  if (FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, behaviour, &presentParams, &device))) {
    log.Write("Cant create HAL D3D_Device, try use safe mode.");
    // The second attempt replaces the costly or unusual choices but keeps the windowed flag, swap
    // effect and back buffer count from the chosen branch.
    presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    presentParams.AutoDepthStencilFormat = D3DFMT_D16;
    presentParams.BackBufferFormat = D3DFMT_R5G6B5;
    presentParams.BackBufferWidth = kSafeWidth;
    presentParams.BackBufferHeight = kSafeHeight;
    device = nullptr;
    if (FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &presentParams, &device))) {
      device = nullptr;
      log.Write("Cant create any HAL D3D_Device!");
      return 2;
    }
  }

  // Both managers need the device before anything loads: DrawLoadingScreen below already creates
  // its quad through g_bufferManager. The format passed here is the final one, which may be the
  // fallback's R5G6B5.
  g_textureManager.Init(direct3D, device, presentParams.BackBufferFormat, window);
  g_bufferManager.Init(device, window);

  D3DGAMMARAMP ramp{};
  BuildGammaRamp(settings.GmCntrl, &ramp);
  device->SetGammaRamp(D3DSGR_CALIBRATE, &ramp);

  log.Write("Create D3D_Device Complete");
  // The base states come before the loading screen, which relies on lighting being off and on
  // texture colour being multiplied by vertex colour.
  RestoreDeviceStates(device);
  log.Write("Init D3D_Device Complete");
  DrawLoadingScreen(device);
  return 0;
}

// Runs after creation and again after each successful reset, because a Direct3D reset returns
// render states, stage states and transforms to their defaults.
HRESULT SaverApp::RestoreDeviceStates(IDirect3DDevice8* target) {
  target->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  target->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  // Takes effect when alpha testing is enabled, which is not done here: pixels with alpha 0 to 31
  // are then dropped and 32 passes.
  target->SetRenderState(D3DRS_ALPHAREF, 32);
  target->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  target->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  target->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  target->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  target->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  target->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  target->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  target->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  target->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  target->SetRenderState(D3DRS_ZENABLE, TRUE);
  target->SetRenderState(D3DRS_LIGHTING, FALSE);

  // With lighting off the material has no visible effect; it is ready for a scene that turns
  // lighting on.
  D3DMATERIAL8 material{};
  material.Diffuse = material.Ambient = material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Power = 50.0f;
  target->SetMaterial(&material);

  D3DMATRIX world{};
  world._11 = world._22 = world._33 = world._44 = 1.0f;
  target->SetTransform(D3DTS_WORLD, &world);

  // The base projection: half of 27 taken as radians, near 0 and far 150.
  const float nearPlane = 0.0f, farPlane = 150.0f;
  D3DMATRIX projection{};
  // std::tan takes radians, so 13.5 gives about 1.35 and a scale of about 0.74, the same on both
  // axes whatever the shape of the viewport.
  projection._11 = projection._22 = 1.0f / std::tan(13.5f);
  projection._33 = farPlane / (farPlane - nearPlane);
  projection._34 = 1.0f;
  projection._43 = -nearPlane * farPlane / (farPlane - nearPlane);
  projection._44 = 1.0f;
  target->SetTransform(D3DTS_PROJECTION, &projection);
  return 0;
}

HRESULT SaverApp::DrawLoadingScreen(IDirect3DDevice8* target) {
  log.Write("Load Not_table_alpha texture complete");

  // The quad outlives this method, as DrawOverlay draws its glyphs with it. An override that does
  // not call this version has to create it itself.
  quadBuffer = kNoBuffer;
  g_bufferManager.CreateVertexBuffer(&quadBuffer, kScreenVertexFvf, 4);
  if (auto* vertices = static_cast<ScreenVertex*>(g_bufferManager.LockVertexBuffer(quadBuffer))) {
    // The pairs run in triangle-strip order, so vertices 0-1-2 and 1-2-3 form the two triangles of
    // each draw. The x and y positions start at zero; FillScreenQuad sets the real rectangle
    // before each use.
    const float corners[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int v = 0; v < 4; ++v) {
      vertices[v] = ScreenVertex(D3DXVECTOR3(0.0f, 0.0f, 0.99f), 1.0f, corners[v][0], corners[v][1], kWhite);
    }
    g_bufferManager.UnlockVertexBuffer(quadBuffer);
  }

  IDirect3DTexture8* images[kLoadingImageCount] = {};
  for (int i = 0; i < kLoadingImageCount; ++i) {
    images[i] = LoadCustomDataTexture(target, kLoadingImages[i]);
  }
  log.Write("Load Loading Texture complete.");

  // Blending is not among the states RestoreDeviceStates sets, so its value must be read from the
  // device to be put back. Such reads work because neither creation call asks for a pure device.
  DWORD savedBlendEnable = 0, savedSrcBlend = 0, savedDestBlend = 0, savedAlphaOp = 0;
  target->GetRenderState(D3DRS_ALPHABLENDENABLE, &savedBlendEnable);
  target->GetRenderState(D3DRS_SRCBLEND, &savedSrcBlend);
  target->GetRenderState(D3DRS_DESTBLEND, &savedDestBlend);
  target->GetTextureStageState(0, D3DTSS_ALPHAOP, &savedAlphaOp);

  // Twice, so that both buffers of the swap chain hold the loading screen.
  for (int pass = 0; pass < 2; ++pass) {
    // Only depth is cleared; the background quad paints over the whole colour buffer.
    target->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    target->BeginScene();
    D3DVIEWPORT8 viewport{};
    target->GetViewport(&viewport);
    // Without the depth test the quads simply cover one another in drawing order, background
    // first.
    target->SetRenderState(D3DRS_ZENABLE, FALSE);

    g_bufferManager.FillScreenQuad(quadBuffer, 0.0f, 0.0f, 1.0f, 1.0f, kWhite, 0.0f, 0.0f, 1.0f, 1.0f);
    target->SetVertexShader(kScreenVertexFvf);
    g_bufferManager.BindVertexBuffer(0, quadBuffer);
    target->SetTexture(0, images[0]);
    target->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    target->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);

    target->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    target->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    target->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    // In a 1024 x 768 viewport w is 0.25 and h about 0.167, so the bottom-right box starts at
    // (0.75, 0.833). A zero viewport size gives 0 instead of a division by zero.
    const float w = viewport.Width > 0 ? kLoadingBoxWidth / static_cast<float>(viewport.Width) : 0.0f;
    const float h = viewport.Height > 0 ? kLoadingBoxHeight / static_cast<float>(viewport.Height) : 0.0f;
    const float boxes[4][2] = {{1.0f - w, 1.0f - h}, {0.0f, 1.0f - h}, {0.0f, 0.0f}, {1.0f - w, 0.0f}};
    for (int b = 0; b < 4; ++b) {
      g_bufferManager.FillScreenQuad(quadBuffer, boxes[b][0], boxes[b][1], w, h, kWhite, 0.0f, 0.0f, 1.0f, 1.0f);
      // The + 1 skips the background at index 0.
      target->SetTexture(0, images[b + 1]);
      target->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      target->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }

    target->SetRenderState(D3DRS_ZENABLE, TRUE);
    target->EndScene();
    // Flipped per presented frame as in FrameStep; two passes bring it back to its starting value.
    frameParity = 1 - frameParity;
    target->Present(nullptr, nullptr, nullptr, nullptr);
  }
  log.Write("Draw Loading Screen complete.");

  // The device holds a reference to a bound texture, so the last box image would outlive its
  // Release below if it stayed on stage 0.
  target->SetTexture(0, nullptr);
  for (IDirect3DTexture8*& image : images) {
    if (image != nullptr) {
      image->Release();
      image = nullptr;
    }
  }
  log.Write("Unload Loading Data complete.");

  // Scene loading follows, so it starts from the base states and not from the blending of the
  // boxes.
  target->SetRenderState(D3DRS_ALPHABLENDENABLE, savedBlendEnable);
  target->SetRenderState(D3DRS_SRCBLEND, savedSrcBlend);
  target->SetRenderState(D3DRS_DESTBLEND, savedDestBlend);
  target->SetTextureStageState(0, D3DTSS_ALPHAOP, savedAlphaOp);
  return 0;
}
