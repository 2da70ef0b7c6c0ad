// Creation of textures, buffers, surfaces and vertex shaders.
#include <cstring>

#include "Debug.h"
#include "Device.h"
#include "Trace.h"
#include "VertexShaderTranslator.h"
#include "gl/Multisample.h"

namespace d3d8impl {
namespace {

// Limit per side for textures, render targets, depth surfaces and image surfaces alike.
constexpr UINT kMaxTextureSize = 4096;
constexpr UINT kMaxBufferBytes = 256u << 20;  // larger buffers are refused as out of memory
// Shader and declaration arrays arrive without a length, so these two caps bound how far they are
// read in search of an end token.
constexpr size_t kMaxDeclarationTokens = 256;
constexpr size_t kMaxFunctionTokens = 32768;

// Counts halvings until both sides reach zero, so the longer side decides: 256x64 gives 9 levels
// and 1x1 gives 1. The size limit keeps the shift small, with 13 levels at 4096.
UINT FullChainLevels(UINT width, UINT height) {
  UINT levels = 1;
  while ((width >> levels) > 0 || (height >> levels) > 0) ++levels;
  return levels;
}

// Any other pool, D3DPOOL_SCRATCH included, is refused.
bool ValidPool(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM; }

}  // namespace

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
  D3D8_TRACE("CreateTexture %u %u %u 0x%x %d %d", width, height, levels, usage, static_cast<int>(format),
             static_cast<int>(pool));
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize || !ValidPool(pool) ||
      !IsTextureFormat(format))
    return D3DERR_INVALIDCALL;
  // A render target texture has to live in the default pool and have a format that can be rendered
  // to.
  if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !IsRenderTargetFormat(format)))
    return D3DERR_INVALIDCALL;
  if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
  const UINT full = FullChainLevels(width, height);
  // Zero asks for the full chain, and a request beyond it is cut down instead of refused: 12
  // levels for a 256x64 texture become 9.
  if (levels == 0 || levels > full) levels = full;
  Texture* t = new Texture(this, width, height, levels, usage, format, pool);
  // Construction cannot return an error, so the object is asked afterwards. A failed one is given
  // up through Release like any other COM object, and the caller keeps the null stored earlier.
  if (!t->Valid()) {
    t->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *texture = t;
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** vertexBuffer) {
  D3D8_TRACE("CreateVertexBuffer %u 0x%x 0x%x %d", length, usage, fvf, static_cast<int>(pool));
  if (vertexBuffer == nullptr) return D3DERR_INVALIDCALL;
  *vertexBuffer = nullptr;
  if (length == 0 || !ValidPool(pool)) return D3DERR_INVALIDCALL;
  // A buffer declared with an FVF must hold at least one whole vertex. With an FVF of 0 there is
  // no vertex size to compare with.
  if (fvf != 0 && length < SizeFromFvf(fvf)) return D3DERR_INVALIDCALL;
  if (length > kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
  *vertexBuffer = new VertexBuffer(this, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** indexBuffer) {
  D3D8_TRACE("CreateIndexBuffer %u 0x%x %d %d", length, usage, static_cast<int>(format), static_cast<int>(pool));
  if (indexBuffer == nullptr) return D3DERR_INVALIDCALL;
  *indexBuffer = nullptr;
  if (length == 0 || !ValidPool(pool) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  // The length need not be a multiple of the index size; DrawStreams divides and so ignores a
  // trailing part of an index.
  if (length > kMaxBufferBytes) return D3DERR_OUTOFVIDEOMEMORY;
  *indexBuffer = new IndexBuffer(this, length, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                   BOOL lockable, IDirect3DSurface8** surface) {
  D3D8_TRACE("CreateRenderTarget %u %u %d %d %d", width, height, static_cast<int>(format),
             static_cast<int>(multiSample), lockable);
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize || !IsRenderTargetFormat(format))
    return D3DERR_INVALIDCALL;
  // Whether a sample type is available depends on the format, so the pair is tested together, and
  // only after the format itself has been accepted.
  if (!d3d8gl::MultisampleTypeOffered(format, multiSample)) return D3DERR_INVALIDCALL;
  // A multisample surface cannot be locked, in Direct3D as here.
  if (multiSample != D3DMULTISAMPLE_NONE && lockable) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, SurfaceKind::RenderTarget, format, width, height, D3DPOOL_DEFAULT, nullptr, 0, multiSample);
  return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          IDirect3DSurface8** surface) {
  D3D8_TRACE("CreateDepthStencilSurface %u %u %d %d", width, height, static_cast<int>(format),
             static_cast<int>(multiSample));
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Takes depth formats only. SetRenderTarget later accepts this kind of surface as its depth
  // argument and never as the colour one.
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize || !IsDepthFormat(format))
    return D3DERR_INVALIDCALL;
  if (!d3d8gl::MultisampleTypeOffered(format, multiSample)) return D3DERR_INVALIDCALL;
  *surface = new Surface(this, SurfaceKind::DepthStencil, format, width, height, D3DPOOL_DEFAULT, nullptr, 0, multiSample);
  return D3D_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  D3D8_TRACE("CreateImageSurface %u %u %d", width, height, static_cast<int>(format));
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Accepts any texture format, as the surface sits in system memory. SetRenderTarget refuses this
  // kind.
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize || !IsTextureFormat(format))
    return D3DERR_INVALIDCALL;
  *surface = new Surface(this, SurfaceKind::Image, format, width, height, D3DPOOL_SYSTEMMEM, nullptr, 0,
                         D3DMULTISAMPLE_NONE);
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Vertex shaders.

namespace {

// Reads a declaration into `shader`; false on a malformed one.
bool ParseDeclaration(const DWORD* tokens, VertexShaderObject* shader) {
  VertexLayout& layout = shader->layout;
  layout = VertexLayout();
  // Stays negative until a stream token is met, so that data given before any stream can be
  // refused.
  int stream = -1;
  UINT offset = 0;
  // Without an end token inside the cap the loop runs out and the declaration counts as malformed.
  for (size_t i = 0; i < kMaxDeclarationTokens; ++i) {
    const DWORD token = tokens[i];
    // Tokens are recorded as they are read, the end token included, so the stored copy is complete
    // when parsing succeeds.
    shader->declaration.push_back(token);
    if (token == D3DVSD_END()) return true;
    const DWORD type = (token & D3DVSD_TOKENTYPEMASK) >> D3DVSD_TOKENTYPESHIFT;
    switch (type) {
      case D3DVSD_TOKEN_NOP:
        break;
      case D3DVSD_TOKEN_STREAM:
        if (token & D3DVSD_STREAMTESSMASK) return false;
        stream = static_cast<int>(token & D3DVSD_STREAMNUMBERMASK);
        // Offsets count from the start of each stream's vertex, so naming a stream begins again at
        // 0.
        offset = 0;
        break;
      case D3DVSD_TOKEN_STREAMDATA: {
        if (stream < 0) return false;
        if (token & D3DVSD_DATALOADTYPEMASK) {
          // Skips are given in DWORDs: a count of 3 moves the offset by 12 bytes and adds no
          // element.
          offset += ((token & D3DVSD_SKIPCOUNTMASK) >> D3DVSD_SKIPCOUNTSHIFT) * 4;
          break;
        }
        const DWORD reg = token & D3DVSD_VERTEXREGMASK;
        const DWORD dataType = (token & D3DVSD_DATATYPEMASK) >> D3DVSD_DATATYPESHIFT;
        const UINT size = SizeFromDeclType(dataType);
        // A size of 0 marks an unknown data type. The other two tests keep the register within the
        // 16 vertex inputs and the element inside the fixed array.
        if (size == 0 || reg >= 16 || layout.count >= kMaxVertexElements) return false;
        VertexElement& e = layout.elements[layout.count++];
        e.stream = static_cast<uint8_t>(stream);
        e.reg = static_cast<uint8_t>(reg);
        e.type = static_cast<uint8_t>(dataType);
        e.offset = static_cast<uint16_t>(offset);
        // The types FLOAT1 to FLOAT4 are numbered 0 to 3, so adding 1 gives the component count:
        // D3DVSDT_FLOAT2 is 1 and yields 2.
        if (reg >= D3DVSDE_TEXCOORD0 && reg <= D3DVSDE_TEXCOORD7 && dataType <= D3DVSDT_FLOAT4)
          layout.texCoordSize[reg - D3DVSDE_TEXCOORD0] = static_cast<uint8_t>(dataType + 1);
        offset += size;
        // The layout's size covers stream 0 alone and is updated only after an element. A FLOAT3
        // followed by a D3DCOLOR gives 12 and then 16; a skip at the end is not counted.
        if (stream == 0) layout.size = offset;
        break;
      }
      case D3DVSD_TOKEN_CONSTMEM: {
        const DWORD count = (token & D3DVSD_CONSTCOUNTMASK) >> D3DVSD_CONSTCOUNTSHIFT;
        const DWORD address = token & D3DVSD_CONSTADDRESSMASK;
        // The first test keeps the registers inside c0..c95, which SetVertexShader later relies on
        // when it copies without checking. The second keeps the payload inside the token cap
        // before it is read.
        if (address + count > kVsConstants || i + 1 + count * 4 > kMaxDeclarationTokens) return false;
        std::vector<float> values(count * 4);
        std::memcpy(values.data(), tokens + i + 1, values.size() * sizeof(float));
        for (DWORD k = 0; k < count * 4; ++k) shader->declaration.push_back(tokens[i + 1 + k]);
        shader->constants.emplace_back(address, std::move(values));
        // Each register takes four floats. Address 10 with count 2 fills c10 and c11 from the next
        // 8 tokens; this steps over those 8 and the loop's own increment passes the token itself.
        i += count * 4;
        break;
      }
      case D3DVSD_TOKEN_EXT: {
        const DWORD count = (token & D3DVSD_EXTCOUNTMASK) >> D3DVSD_EXTCOUNTSHIFT;
        // Extension data is kept in the stored copy but has no effect on the layout. If it runs
        // into the cap, the outer loop ends as well and the declaration is refused.
        for (DWORD k = 0; k < count && i + 1 < kMaxDeclarationTokens; ++k) shader->declaration.push_back(tokens[++i]);
        break;
      }
      default:
        return false;  // tessellator tokens and unknown types
    }
  }
  return false;
}

}  // namespace

VertexShaderObject* Device::ShaderFromHandle(DWORD handle) {
  if (!(handle & 1)) return nullptr;
  // Bit 0 marks a shader and the rest is the slot, so handle 7 means slot 3. Deleted and
  // out-of-range slots both give null. The object still belongs to shaders_.
  const size_t slot = handle >> 1;
  return slot < shaders_.size() ? shaders_[slot].get() : nullptr;
}

HRESULT Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) {
  D3D8_TRACE("CreateVertexShader %p %p 0x%x", static_cast<const void*>(declaration),
             static_cast<const void*>(function), usage);
  if (declaration == nullptr || handle == nullptr) return D3DERR_INVALIDCALL;
  // Held locally until everything has succeeded, so a failure on the way frees the shader, uses no
  // slot and leaves *handle unwritten.
  auto shader = std::make_unique<VertexShaderObject>();
  if (!ParseDeclaration(declaration, shader.get())) {
    WARN("d3d8", "malformed vertex shader declaration");
    return D3DERR_INVALIDCALL;
  }
  // A null function is valid: such a shader supplies only a declaration for the fixed-function
  // pipeline, and its GLSL source stays empty.
  if (function != nullptr) {
    const size_t length = d3d8gl::VertexShaderTokenCount(function, kMaxFunctionTokens);
    if (length == 0) return D3DERR_INVALIDCALL;
    shader->function.assign(function, function + length);
    d3d8gl::VertexShaderGlsl glsl;
    std::string error;
    if (!d3d8gl::TranslateVertexShader(function, length, &glsl, &error)) {
      WARN("d3d8", "vertex shader refused: %s", error.c_str());
      return D3DERR_INVALIDCALL;
    }
    shader->glsl = std::move(glsl.source);
    shader->inputsRead = glsl.inputsRead;
  }
  // Ids keep moving on while slots are reused, so two shaders that held the same handle at
  // different times can still be told apart.
  shader->id = nextShaderId_++;
  // Slot 0 stays empty so that no handle is 1.
  if (shaders_.empty()) shaders_.emplace_back();
  // Takes the lowest free slot. The first shader gets slot 1 and handle 3, the next slot 2 and
  // handle 5; once handle 3 is deleted, the next shader created receives 3 again.
  size_t slot = 1;
  while (slot < shaders_.size() && shaders_[slot] != nullptr) ++slot;
  if (slot == shaders_.size()) shaders_.emplace_back();
  shaders_[slot] = std::move(shader);
  *handle = static_cast<DWORD>(slot << 1) | 1u;
  return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
  D3D8_TRACE("SetVertexShader 0x%x", handle);
  if (handle & 1) {
    VertexShaderObject* shader = ShaderFromHandle(handle);
    if (shader == nullptr) return D3DERR_INVALIDCALL;
    // Constants embedded in the declaration are loaded each time the shader is set, overwriting
    // whatever those registers held. Registers it does not name keep their values.
    for (const auto& c : shader->constants)
      std::memcpy(state_.vsConstants[c.first], c.second.data(), c.second.size() * sizeof(float));
    if (!shader->constants.empty()) state_.Touch(kUniformVsConstants);
  } else {
    VertexLayout layout;
    // The layout is built only to find out whether the FVF code is usable and is then thrown away;
    // CurrentLayout builds its own when drawing.
    if (!VertexLayoutFromFvf(handle, &layout)) return D3DERR_INVALIDCALL;
  }
  // Reached only with a valid handle, so a refused call leaves the previous shader or FVF current.
  state_.vertexShader = handle;
  return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
  D3D8_TRACE("GetVertexShader");
  if (handle == nullptr) return D3DERR_INVALIDCALL;
  *handle = state_.vertexShader;
  return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD handle) {
  D3D8_TRACE("DeleteVertexShader 0x%x", handle);
  // Also refuses FVF codes and handles already deleted, as both look up to null.
  if (ShaderFromHandle(handle) == nullptr) return D3DERR_INVALIDCALL;
  // The slot is emptied but the vector does not shrink, so the handles of other shaders stay
  // valid.
  shaders_[handle >> 1].reset();
  // Otherwise the current handle would name an empty slot, or a different shader once the slot is
  // filled again.
  if (state_.vertexShader == handle) state_.vertexShader = 0;
  return D3D_OK;
}

}  // namespace d3d8impl
