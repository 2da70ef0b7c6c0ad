/*
 * Puts a device's recorded state back to its defaults, and maps single render and stage states to
 * the work that a change in them calls for. The reset clears the whole record except for resource
 * bindings, fills in the defaults that are not zero, then marks each GL group dirty so that the
 * next draw starts from nothing assumed. The mapping functions are pure lookups in two separate
 * schemes: a dirty bit for fixed GL state, or a uniform group whose serial has to move. One state
 * may feed both, one or neither, so a caller needs both answers. The last two functions test raw
 * numbers before they are used as states.
 */
#include "DeviceState.h"

namespace d3d8impl {

// The matrix is built on the first call and lives until the program ends, so the reference can be
// kept or copied from at any time.
const D3DMATRIX& IdentityMatrix() {
  static const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
  return identity;
}

namespace {

// Writes only into an array that has just been zeroed. States missing from this list, such as
// D3DRS_ZBIAS or D3DRS_POINTSCALE_B, rely on that zero as their default, so calling this on a used
// array would leave old values behind.
void DefaultRenderStates(DWORD* rs, bool zEnable, bool softwareProcessing) {
  rs[D3DRS_ZENABLE] = zEnable ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_ALPHATESTENABLE] = FALSE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAREF] = 0;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_DITHERENABLE] = FALSE;
  rs[D3DRS_ALPHABLENDENABLE] = FALSE;
  rs[D3DRS_FOGENABLE] = FALSE;
  rs[D3DRS_SPECULARENABLE] = FALSE;
  rs[D3DRS_FOGCOLOR] = 0;
  rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
  // Float states share the DWORD array with the integer ones, so their bit pattern is stored and
  // not a converted number: 1.0f goes in as 0x3F800000, where a plain cast would give 1. Readers
  // have to go through FloatFromDword.
  rs[D3DRS_FOGSTART] = DwordFromFloat(0.0f);
  rs[D3DRS_FOGEND] = DwordFromFloat(1.0f);
  rs[D3DRS_FOGDENSITY] = DwordFromFloat(1.0f);
  rs[D3DRS_STENCILENABLE] = FALSE;
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILREF] = 0;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_AMBIENT] = 0;
  rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_NORMALIZENORMALS] = FALSE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
  rs[D3DRS_CLIPPLANEENABLE] = 0;
  rs[D3DRS_SOFTWAREVERTEXPROCESSING] = softwareProcessing ? TRUE : FALSE;
  rs[D3DRS_POINTSIZE] = DwordFromFloat(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = DwordFromFloat(0.0f);
  rs[D3DRS_POINTSCALE_A] = DwordFromFloat(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[D3DRS_PATCHSEGMENTS] = DwordFromFloat(1.0f);
  rs[D3DRS_POINTSIZE_MAX] = DwordFromFloat(64.0f);
  // One bit each for red, green, blue and alpha, so all four channels are written.
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONORDER] = 2;  // cubic
  rs[D3DRS_NORMALORDER] = 1;    // linear
}

// Only stage 0 starts active: it modulates colour and takes alpha from its texture, while stages 1
// to 7 are disabled. As with the render states, anything not listed, such as the bump matrix or
// the border colour, depends on the array being zeroed first.
void DefaultStageStates(DWORD* ts, int stage) {
  ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
  ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
  ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
  ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  // Each stage starts with the texture coordinate set of its own number, so stage 3 reads set 3.
  ts[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
  ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
  ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
  ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
  ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
  ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
  ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
  ts[D3DTSS_MAXANISOTROPY] = 1;
  ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
  ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
  ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
  ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
}

}  // namespace

// Resets everything except the texture, stream and index bindings. Those pointers are carried over
// without touching reference counts, because the references belong to the device: losing a pointer
// here would leave its reference with nobody to release it. Lights, material, clip planes, shader
// constants and the base vertex index go back to zero.
void ResetToDefaults(DeviceState* state, bool zEnable, bool softwareProcessing) {
  Texture* textures[kMaxStages];
  for (int i = 0; i < kMaxStages; ++i) textures[i] = state->textures[i];
  // Bindings survive: the device releases them itself.
  Stream streams[kMaxStreams];
  // A stream is copied whole, so its stride survives along with its buffer.
  for (int i = 0; i < kMaxStreams; ++i) streams[i] = state->streams[i];
  IndexBuffer* indices = state->indices;
  *state = DeviceState();
  for (int i = 0; i < kMaxStages; ++i) state->textures[i] = textures[i];
  for (int i = 0; i < kMaxStreams; ++i) state->streams[i] = streams[i];
  state->indices = indices;

  // Has to follow the assignment above, which zeroes both state arrays and would wipe these
  // defaults.
  DefaultRenderStates(state->renderStates, zEnable, softwareProcessing);
  for (int s = 0; s < kMaxStages; ++s) {
    DefaultStageStates(state->stageStates[s], s);
    state->textureTransforms[s] = IdentityMatrix();
  }
  state->world = state->view = state->projection = IdentityMatrix();
  // Only the far depth is set here. Width and height stay zero until Device::BindRenderTargets
  // gives the viewport the size of a target.
  state->viewport.MaxZ = 1.0f;
  state->vertexShader = 0;
  state->dirty = kDirtyAll;
  for (int g = 0; g < kUniformGroupCount; ++g) state->serials[g] = 1;
}

// Returns a bit that can be ORed into DeviceState::dirty as it is, since 0 changes nothing. States
// with no GL group here, such as D3DRS_ALPHATESTENABLE, give 0. D3DRS_POINTSIZE does too, as it
// travels through a uniform group instead.
uint32_t DirtyGroupFromRenderState(D3DRENDERSTATETYPE state) {
  switch (state) {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
      return kDirtyBlend;
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_ZBIAS:
      return kDirtyDepth;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
      return kDirtyStencil;
    case D3DRS_CULLMODE:
    case D3DRS_FILLMODE:
    case D3DRS_SHADEMODE:
    case D3DRS_COLORWRITEENABLE:
    case D3DRS_MULTISAMPLEANTIALIAS:
      return kDirtyRaster;
    // The two clipping states are also listed in UniformGroupFromRenderState, so a change of
    // either needs both the GL enables and the plane uniforms brought up to date.
    case D3DRS_CLIPPLANEENABLE:
    case D3DRS_CLIPPING:
      return kDirtyClipEnable;
    default:
      return 0;
  }
}

// The answer for no group is -1 and not 0, because 0 is kUniformTransforms. Test for it before
// calling Touch, which uses the group as an array index.
int UniformGroupFromRenderState(D3DRENDERSTATETYPE state) {
  switch (state) {
    case D3DRS_AMBIENT:
      return kUniformLighting;
    case D3DRS_CLIPPLANEENABLE:
    case D3DRS_CLIPPING:
      return kUniformClipPlanes;
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_FOGCOLOR:
      return kUniformFog;
    case D3DRS_TEXTUREFACTOR:
    case D3DRS_ALPHAREF:
      return kUniformStage;
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
      return kUniformPointSize;
    default:
      return -1;
  }
}

// The bit does not say which stage changed: one flag covers the sampler states of all eight
// stages. Combiner states such as D3DTSS_COLOROP give 0.
uint32_t DirtyGroupFromStageState(D3DTEXTURESTAGESTATETYPE type) {
  switch (type) {
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
    case D3DTSS_ADDRESSW:
    case D3DTSS_BORDERCOLOR:
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER:
    case D3DTSS_MIPMAPLODBIAS:
    case D3DTSS_MAXMIPLEVEL:
    case D3DTSS_MAXANISOTROPY:
      return kDirtySamplers;
    default:
      return 0;
  }
}

// Like the render state version, gives -1 for no group. The other stage states,
// D3DTSS_TEXCOORDINDEX among them, raise no serial through this function.
int UniformGroupFromStageState(D3DTEXTURESTAGESTATETYPE type) {
  switch (type) {
    case D3DTSS_BUMPENVMAT00:
    case D3DTSS_BUMPENVMAT01:
    case D3DTSS_BUMPENVMAT10:
    case D3DTSS_BUMPENVMAT11:
    case D3DTSS_BUMPENVLSCALE:
    case D3DTSS_BUMPENVLOFFSET:
      return kUniformStage;
    default:
      return -1;
  }
}

// Takes a raw DWORD so that a number can be tested before it is cast to the enum. The names are
// spelled out because the D3DRS_ numbers have gaps, and a plain range test would accept undefined
// values between them.
bool IsKnownRenderState(DWORD state) {
  switch (state) {
    case D3DRS_ZENABLE: case D3DRS_FILLMODE: case D3DRS_SHADEMODE: case D3DRS_LINEPATTERN:
    case D3DRS_ZWRITEENABLE: case D3DRS_ALPHATESTENABLE: case D3DRS_LASTPIXEL: case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: case D3DRS_CULLMODE: case D3DRS_ZFUNC: case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC: case D3DRS_DITHERENABLE: case D3DRS_ALPHABLENDENABLE: case D3DRS_FOGENABLE:
    case D3DRS_SPECULARENABLE: case D3DRS_ZVISIBLE: case D3DRS_FOGCOLOR: case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGSTART: case D3DRS_FOGEND: case D3DRS_FOGDENSITY: case D3DRS_EDGEANTIALIAS:
    case D3DRS_ZBIAS: case D3DRS_RANGEFOGENABLE: case D3DRS_STENCILENABLE: case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL: case D3DRS_STENCILPASS: case D3DRS_STENCILFUNC: case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK: case D3DRS_STENCILWRITEMASK: case D3DRS_TEXTUREFACTOR:
    case D3DRS_WRAP0: case D3DRS_WRAP1: case D3DRS_WRAP2: case D3DRS_WRAP3: case D3DRS_WRAP4:
    case D3DRS_WRAP5: case D3DRS_WRAP6: case D3DRS_WRAP7: case D3DRS_CLIPPING: case D3DRS_LIGHTING:
    case D3DRS_AMBIENT: case D3DRS_FOGVERTEXMODE: case D3DRS_COLORVERTEX: case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS: case D3DRS_DIFFUSEMATERIALSOURCE: case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE: case D3DRS_EMISSIVEMATERIALSOURCE: case D3DRS_VERTEXBLEND:
    case D3DRS_CLIPPLANEENABLE: case D3DRS_SOFTWAREVERTEXPROCESSING: case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN: case D3DRS_POINTSPRITEENABLE: case D3DRS_POINTSCALEENABLE:
    case D3DRS_POINTSCALE_A: case D3DRS_POINTSCALE_B: case D3DRS_POINTSCALE_C:
    case D3DRS_MULTISAMPLEANTIALIAS: case D3DRS_MULTISAMPLEMASK: case D3DRS_PATCHEDGESTYLE:
    case D3DRS_PATCHSEGMENTS: case D3DRS_DEBUGMONITORTOKEN: case D3DRS_POINTSIZE_MAX:
    case D3DRS_INDEXEDVERTEXBLENDENABLE: case D3DRS_COLORWRITEENABLE: case D3DRS_TWEENFACTOR:
    case D3DRS_BLENDOP: case D3DRS_POSITIONORDER: case D3DRS_NORMALORDER:
      return true;
    default:
      return false;
  }
}

// Stage states run without a break except at 12: D3DTSS_TEXCOORDINDEX is 11 and D3DTSS_ADDRESSU is
// 13.
bool IsKnownStageState(DWORD type) {
  return type >= D3DTSS_COLOROP && type <= D3DTSS_RESULTARG && type != 12;
}

}  // namespace d3d8impl
