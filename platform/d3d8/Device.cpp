// The device's life: creation, reference counts, presentation, gamma, loss and reset.
#include "Device.h"

#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Capture.h"
#include "Debug.h"
#include "Direct3D8.h"
#include "FrameClock.h"
#include "SdlVideo.h"
#include "Trace.h"
#include "gl/Backend.h"
#include "gl/GlContext.h"
#include "gl/GlResources.h"

// Interface identifiers: fixed values, compared bytewise.
const IID IID_IUnknown_D3D8 = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDirect3D8 = {0x1DD9E8DA, 0x1C77, 0x4D40, {0xB0, 0xCF, 0x98, 0xFE, 0xFD, 0xFF, 0x95, 0x12}};
const IID IID_IDirect3DDevice8 = {0x7385E5DF, 0x8FE8, 0x41D5, {0x86, 0xB6, 0xD7, 0xB4, 0x85, 0x47, 0xB6, 0xCF}};
const IID IID_IDirect3DResource8 = {0x1B36BB7B, 0x09B7, 0x410A, {0xB4, 0x45, 0x7D, 0x14, 0x30, 0xD7, 0xB3, 0x3F}};
const IID IID_IDirect3DBaseTexture8 = {0xB4211CFA, 0x51B9, 0x4A9F, {0xAB, 0x78, 0xDB, 0x99, 0xB2, 0xBB, 0x67, 0x8E}};
const IID IID_IDirect3DTexture8 = {0xE4CDD575, 0x2866, 0x4F01, {0xB1, 0x2E, 0x7E, 0xEC, 0xE1, 0xEC, 0x93, 0x58}};
const IID IID_IDirect3DSurface8 = {0xB96EEBCA, 0xB326, 0x4EA5, {0x88, 0x2F, 0x2F, 0xF5, 0xBA, 0xE0, 0x21, 0xDD}};
const IID IID_IDirect3DVertexBuffer8 = {0x8AEEEAC7, 0x05F9, 0x44D4, {0xB5, 0x91, 0x00, 0x0B, 0x0D, 0xF1, 0xCB, 0x95}};
const IID IID_IDirect3DIndexBuffer8 = {0x0E689C9A, 0x053D, 0x44A0, {0x9D, 0x92, 0xDB, 0x0E, 0x3D, 0x75, 0x0F, 0x86}};

namespace d3d8impl {
namespace {

// The whole value has to parse as a decimal number: trailing text, as in "12x", or a result above
// 0xFFFFFFFF gives the fallback, just as an unset or empty variable does.
UINT UintFromEnvironment(const char* name, UINT fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  char* end = nullptr;
  const unsigned long n = std::strtoul(value, &end, 10);
  return (end != nullptr && *end == '\0' && n <= 0xFFFFFFFFul) ? static_cast<UINT>(n) : fallback;
}

// Multiplying by 257 (0x101) repeats the byte in both halves of the 16-bit entry: 128 becomes
// 0x8080 and 255 becomes 0xFFFF. The high byte is therefore the index again, which makes this the
// identity ramp.
void LinearRamp(D3DGAMMARAMP* ramp) {
  for (int i = 0; i < 256; ++i) ramp->red[i] = ramp->green[i] = ramp->blue[i] = static_cast<WORD>(i * 257);
}

}  // namespace

// Only records settings. The GL work waits for Init, which can report failure.
Device::Device(IDirect3D8* direct3D, UINT adapter, HWND focusWindow, DWORD behaviorFlags)
    : direct3D_(direct3D), adapter_(adapter), focusWindow_(focusWindow), behaviorFlags_(behaviorFlags) {
  // The device keeps its parent alive until the last line of the destructor.
  direct3D_->AddRef();
  trace_ = Trace::FromEnvironment();
  loseAtFrame_ = UintFromEnvironment("FENMARROW_LOSE_DEVICE", 0);
  if (const char* dir = std::getenv("FENMARROW_CAPTURE")) captureDir_ = dir;
  captureEvery_ = UintFromEnvironment("FENMARROW_CAPTURE_EVERY", 1);
  // Present divides by this value to choose frames, so zero must not get through.
  if (captureEvery_ == 0) captureEvery_ = 1;
  LinearRamp(&gamma_);
}

// The order matters: bound references go first, then the GL objects of surviving resources, then
// the back end, and the context last, because the earlier steps work on GL objects that live in
// it.
Device::~Device() {
  if (context_) {
    MakeCurrent();
    ReleaseEverythingBound();
    // What the caller still holds loses its GL objects now, while the context exists.
    while (tracked_ != nullptr) {
      Tracked* t = tracked_;
      // Unlinking first moves tracked_ on to the next object, so the loop ends whatever
      // OnDeviceGone does.
      Untrack(t);
      t->OnDeviceGone();
    }
    backend_.reset();
  }
  context_.reset();
  direct3D_->Release();
}

// Works on a copy of the parameters and writes it back only on success, so the caller sees the
// size and format really used, and a failure leaves *p alone. The context comes before the
// defaults, because a missing size is read from its drawable.
HRESULT Device::Init(D3DPRESENT_PARAMETERS* p) {
  params_ = *p;
  const HWND window = params_.hDeviceWindow != nullptr ? params_.hDeviceWindow : focusWindow_;
  context_ = std::make_unique<d3d8gl::GlContext>();
  if (!context_->Create(window, static_cast<int>(params_.BackBufferWidth), static_cast<int>(params_.BackBufferHeight)))
    return D3DERR_NOTAVAILABLE;
  FillBackBufferDefaults();
  ConfigurePresentation();
  backend_ = std::make_unique<d3d8gl::Backend>();
  if (!backend_->Init()) return D3DERR_NOTAVAILABLE;
  const HRESULT hr = CreateSwapChainSurfaces();
  if (FAILED(hr)) return hr;
  *p = params_;
  return D3D_OK;
}

// Present waits for vertical blank, as Direct3D 8's default interval does, except headless;
// where the driver does not wait, the pacer keeps to the display's refresh.
void Device::ConfigurePresentation() {
  const bool paced = PresentIsPaced(context_->Shown() && !platform::IsHeadless(), params_.FullScreen_PresentationInterval);
  context_->SetVsync(paced);
  pacer_.Configure(paced, context_->RefreshRate());
}

// A windowed device may leave the size to the window, and the format to the desktop's.
void Device::FillBackBufferDefaults() {
  if (params_.BackBufferCount == 0) params_.BackBufferCount = 1;
  if (params_.BackBufferFormat == D3DFMT_UNKNOWN) params_.BackBufferFormat = D3DFMT_X8R8G8B8;
  // One missing dimension replaces both: a request for 640x0 takes the full drawable size. The
  // floor of 1 keeps the surfaces from having an empty side.
  if (params_.BackBufferWidth == 0 || params_.BackBufferHeight == 0) {
    int w = 0, h = 0;
    context_->DrawableSize(&w, &h);
    params_.BackBufferWidth = static_cast<UINT>(w > 0 ? w : 1);
    params_.BackBufferHeight = static_cast<UINT>(h > 0 ? h : 1);
  }
}

// Shared by Init and Reset. Besides making the surfaces it puts the recorded state back to its
// defaults, so a reset loses what the caller had set; by then Reset has already released the
// bindings held in state_.
HRESULT Device::CreateSwapChainSurfaces() {
  MakeCurrent();
  backBuffer_ = new Surface(this, SurfaceKind::BackBuffer, params_.BackBufferFormat, params_.BackBufferWidth,
                            params_.BackBufferHeight, D3DPOOL_DEFAULT, nullptr, 0, params_.MultiSampleType);
  backBuffer_->SetImplicit();
  if (params_.EnableAutoDepthStencil) {
    autoDepth_ = new Surface(this, SurfaceKind::DepthStencil, params_.AutoDepthStencilFormat, params_.BackBufferWidth,
                             params_.BackBufferHeight, D3DPOOL_DEFAULT, nullptr, 0, params_.MultiSampleType);
    autoDepth_->SetImplicit();
  }
  if (backBuffer_->GlTexture() == 0) return D3DERR_NOTAVAILABLE;
  ResetToDefaults(&state_, params_.EnableAutoDepthStencil != 0, (behaviorFlags_ & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0);
  BindRenderTargets(backBuffer_, autoDepth_);
  return D3D_OK;
}

// The device owns these two surfaces outright, so they are deleted whatever their reference count.
void Device::ReleaseSwapChainSurfaces() {
  Surface* surfaces[2] = {backBuffer_, autoDepth_};
  for (Surface* s : surfaces) {
    if (s != nullptr) delete s;
  }
  backBuffer_ = autoDepth_ = nullptr;
}

// Bound resources, the targets and the swap chain's own surfaces: before a reset and at the end.
void Device::ReleaseEverythingBound() {
  ReleaseBindings();
  // The current targets may be the swap chain's own surfaces, so these references must be dropped
  // before those surfaces are deleted below.
  if (renderTarget_) renderTarget_->Release();
  if (depthStencil_) depthStencil_->Release();
  renderTarget_ = depthStencil_ = nullptr;
  ReleaseSwapChainSurfaces();
}

// Each slot is cleared as it is released, so a second call finds nothing to release twice.
void Device::ReleaseBindings() {
  for (int i = 0; i < kMaxStages; ++i)
    if (state_.textures[i]) {
      state_.textures[i]->Release();
      state_.textures[i] = nullptr;
    }
  for (int i = 0; i < kMaxStreams; ++i)
    if (state_.streams[i].buffer) {
      state_.streams[i].buffer->Release();
      state_.streams[i].buffer = nullptr;
    }
  if (state_.indices) {
    state_.indices->Release();
    state_.indices = nullptr;
  }
}

// Pushes onto the head of a doubly linked list threaded through the objects themselves, so neither
// tracking nor untracking searches or allocates.
void Device::Track(Tracked* object) {
  object->prev_ = nullptr;
  object->next_ = tracked_;
  if (tracked_) tracked_->prev_ = object;
  tracked_ = object;
}

void Device::Untrack(Tracked* object) {
  // A null prev_ means either the head or an object outside the list; comparing with tracked_
  // tells them apart. As the links are cleared at the end, untracking twice is harmless.
  if (object->prev_ == nullptr && tracked_ != object) return;  // not in the list
  if (object->prev_) object->prev_->next_ = object->next_;
  else tracked_ = object->next_;
  if (object->next_) object->next_->prev_ = object->prev_;
  object->prev_ = object->next_ = nullptr;
}

void Device::ForgetGlObjects(uint32_t texture, uint32_t renderbuffer) {
  if (!backend_) return;
  if (texture != 0) backend_->ForgetTexture(texture);
  if (renderbuffer != 0) backend_->ForgetRenderbuffer(renderbuffer);
  if (texture == 0 && renderbuffer == 0) backend_->ForgetTexture(0);  // a buffer: the bindings only
}

void Device::MakeCurrent() {
  if (context_) context_->MakeCurrent();
}

HRESULT Device::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  if (SameIid(riid, IID_IDirect3DDevice8) || SameIid(riid, IID_IUnknown_D3D8)) {
    AddRef();
    *object = static_cast<IDirect3DDevice8*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::AddRef() { return ++refs_; }

ULONG Device::Release() {
  // Keeps an extra Release from wrapping the count to 0xFFFFFFFF.
  if (refs_ == 0) return 0;
  // The result is copied out first, because refs_ is gone once the object deletes itself.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// ---------------------------------------------------------------------------------------------
// Loss and reset.

void Device::NoteFrameForLoss() {
  // Runs at the end of a successful Present. With FENMARROW_LOSE_DEVICE=3 the third Present still
  // returns D3D_OK and the fourth reports the loss. The count carries on through Reset, so the
  // equality test does not fire again on the following frames.
  ++framesPresented_;
  if (loseAtFrame_ != 0 && framesPresented_ == loseAtFrame_) {
    lost_ = true;
    lostChecks_ = 0;
    WARN("d3d8", "device lost at frame %u", framesPresented_);
  }
}

HRESULT Device::TestCooperativeLevel() {
  D3D8_TRACE("TestCooperativeLevel");
  if (!lost_) return D3D_OK;
  // Lost for two frames, then ready to be reset.
  if (lostChecks_ < 2) {
    // Counts calls to this method, not presented frames: the first two after a loss answer
    // D3DERR_DEVICELOST, and from the third on the answer is D3DERR_DEVICENOTRESET.
    ++lostChecks_;
    return D3DERR_DEVICELOST;
  }
  return D3DERR_DEVICENOTRESET;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* p) {
  D3D8_TRACE("Reset %ux%u format %d", p ? p->BackBufferWidth : 0, p ? p->BackBufferHeight : 0,
             p ? static_cast<int>(p->BackBufferFormat) : 0);
  if (p == nullptr) return D3DERR_INVALIDCALL;
  // A lost device can be reset only after TestCooperativeLevel has reported the loss twice; a
  // device that isn't lost may be reset at any time. This and the other checks come before the
  // teardown, so a refused reset changes nothing.
  if (lost_ && lostChecks_ < 2) return D3DERR_DEVICELOST;
  if (!MultisampleAllowed(*p)) return D3DERR_INVALIDCALL;
  for (Tracked* t = tracked_; t != nullptr; t = t->next_) {
    // The device's own two surfaces are exempt because they are rebuilt below. Bindings are
    // released only after this loop, so a default-pool resource that is merely still bound also
    // blocks the reset.
    if (t->Pool() == D3DPOOL_DEFAULT && t != backBuffer_ && t != autoDepth_) {
      WARN("d3d8", "Reset with default-pool resources alive");
      return D3DERR_INVALIDCALL;
    }
  }
  MakeCurrent();
  ReleaseEverythingBound();
  params_ = *p;
  FillBackBufferDefaults();
  ConfigurePresentation();
  const HRESULT hr = CreateSwapChainSurfaces();
  if (FAILED(hr)) return hr;
  *p = params_;
  lost_ = false;
  inScene_ = false;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Presentation.

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                        const RGNDATA* dirtyRegion) {
  D3D8_TRACE("Present");
  if (sourceRect || destRect || destWindowOverride || dirtyRegion) FIXME("d3d8", "Present ignores rectangles and windows");
  if (inScene_) WARN("d3d8", "Present inside a scene");
  // Returns before either frame count moves, so a clock driven by presented frames stands still
  // while the device is lost.
  if (lost_) return D3DERR_DEVICELOST;
  MakeCurrent();
  int w = 0, h = 0;
  context_->DrawableSize(&w, &h);
  // Multisampled drawing has to be resolved into the plain texture first, since both the window
  // pass and the capture read that texture.
  if (backBuffer_->GlMultisampleColor() != 0)
    backend_->Resolve(backBuffer_->GlMultisampleColor(), backBuffer_->GlTexture(), backBuffer_->Width(),
                      backBuffer_->Height());
  if (context_->Shown()) {
    backend_->Present(backBuffer_->GlTexture(), backBuffer_->Width(), backBuffer_->Height(), gamma_, w, h);
    context_->Swap();
    WaitForRefresh();
  } else {
    backend_->Flush();  // nothing shows: the frame only has to be drawn
  }
  // The count has not been advanced for this frame yet, so numbering starts at 0: with an interval
  // of 10, frames 0, 10 and 20 are written.
  if (!captureDir_.empty() && (framesPresented_ % captureEvery_) == 0) CaptureFrame();
  // The back end changed GL state for the window pass: everything is sent again.
  Surface* target = renderTarget_;
  Surface* depth = depthStencil_;
  // The device's own reference may be the last one. These extra ones keep both surfaces alive
  // while BindRenderTargets replaces the held references with the same surfaces.
  target->AddRef();
  if (depth) depth->AddRef();
  BindRenderTargets(target, depth);
  target->Release();
  if (depth) depth->Release();
  state_.dirty = kDirtyAll;
  platform::NotePresentedFrame();
  NoteFrameForLoss();
  return D3D_OK;
}

void Device::WaitForRefresh() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  const int64_t resume = pacer_.ResumeAt(nowNs);
  // A time that has already passed means the frame is late or unpaced, so there is no sleep.
  if (resume <= nowNs) return;
  // Splits nanoseconds into the two fields: 2500000000 becomes 2 s and 500000000 ns.
  const timespec until{static_cast<time_t>(resume / 1000000000), static_cast<long>(resume % 1000000000)};
  // The deadline is absolute, so a wait interrupted by a signal resumes towards the same moment
  // instead of starting over. clock_nanosleep returns its error directly, not through errno.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

void Device::CaptureFrame() {
  const UINT w = backBuffer_->Width(), h = backBuffer_->Height();
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
  d3d8gl::ReadTextureLevel(backBuffer_->GlTexture(), 0, D3DFMT_X8R8G8B8, 0, 0, w, h, bgra.data(), w * 4);
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  // Pixels lie in memory as blue, green, red and an unused byte, hence the offsets 2, 1, 0. The
  // ramp's 16-bit entries are cut to their high byte: under the linear ramp 200 maps to 51400, and
  // back to 200.
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
    // The frame as shown: through the gamma ramp.
    rgb[i * 3 + 0] = static_cast<uint8_t>(gamma_.red[bgra[i * 4 + 2]] >> 8);
    rgb[i * 3 + 1] = static_cast<uint8_t>(gamma_.green[bgra[i * 4 + 1]] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(gamma_.blue[bgra[i * 4 + 0]] >> 8);
  }
  char name[32];
  // Six digits are a minimum, not a limit; even a ten-digit count makes a name of 20 characters,
  // which fits the buffer.
  std::snprintf(name, sizeof name, "/frame%06u.png", framesPresented_);
  WritePng(captureDir_ + name, rgb.data(), w, h);
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  D3D8_TRACE("GetBackBuffer %u %d", index, static_cast<int>(type));
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // There is one real back buffer: with a BackBufferCount of 2, indices 0 and 1 both succeed and
  // return the same surface. The caller receives a reference of its own.
  if (index >= params_.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  *surface = backBuffer_;
  backBuffer_->AddRef();
  return D3D_OK;
}

HRESULT Device::GetRasterStatus(D3DRASTER_STATUS* status) {
  if (status == nullptr) return D3DERR_INVALIDCALL;
  // Reports vertical blank at all times, so a caller that polls for it goes on at once.
  status->InVBlank = TRUE;
  status->ScanLine = 0;
  return D3D_OK;
}

void Device::SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) {
  D3D8_TRACE("SetGammaRamp %u", flags);
  // The flags have no effect. The ramp is applied when a frame is shown or captured, never to the
  // back buffer's contents, so a change shows from the next Present.
  if (ramp != nullptr) gamma_ = *ramp;
}

void Device::GetGammaRamp(D3DGAMMARAMP* ramp) {
  D3D8_TRACE("GetGammaRamp");
  if (ramp != nullptr) *ramp = gamma_;
}

// ---------------------------------------------------------------------------------------------
// Questions about the device.

UINT Device::GetAvailableTextureMem() {
  D3D8_TRACE("GetAvailableTextureMem");
  // A fixed 256 MiB, which does not shrink as resources are created.
  return 256u * 1024 * 1024;
}

HRESULT Device::GetDirect3D(IDirect3D8** direct3D) {
  D3D8_TRACE("GetDirect3D");
  if (direct3D == nullptr) return D3DERR_INVALIDCALL;
  *direct3D = direct3D_;
  direct3D_->AddRef();
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  D3D8_TRACE("GetDeviceCaps");
  if (caps == nullptr) return D3DERR_INVALIDCALL;
  // Passes the question to the parent object, so the device and its IDirect3D8 give the same
  // answer for this adapter.
  return direct3D_->GetDeviceCaps(adapter_, D3DDEVTYPE_HAL, caps);
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  D3D8_TRACE("GetDisplayMode");
  if (mode == nullptr) return D3DERR_INVALIDCALL;
  // A windowed device reports the desktop's mode. In full screen the back buffer stands for the
  // display mode, and the refresh rate is the one requested, so a request of 0 reads back as 0.
  if (params_.Windowed) return direct3D_->GetAdapterDisplayMode(adapter_, mode);
  mode->Width = params_.BackBufferWidth;
  mode->Height = params_.BackBufferHeight;
  mode->RefreshRate = params_.FullScreen_RefreshRateInHz;
  mode->Format = params_.BackBufferFormat;
  return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
  D3D8_TRACE("GetCreationParameters");
  if (parameters == nullptr) return D3DERR_INVALIDCALL;
  parameters->AdapterOrdinal = adapter_;
  parameters->DeviceType = D3DDEVTYPE_HAL;
  parameters->hFocusWindow = focusWindow_;
  parameters->BehaviorFlags = behaviorFlags_;
  return D3D_OK;
}

}  // namespace d3d8impl
