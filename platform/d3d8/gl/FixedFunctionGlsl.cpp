// Fixed-function vertex processing as GLSL: transforms, lighting, coordinate generation and
// texture transforms, fog, and Direct3D's position conventions.
#include <string>

#include "Resources.h"
#include "ShaderGen.h"

namespace d3d8gl {
namespace {

using d3d8impl::DeviceState;
using d3d8impl::VertexLayout;

// Decides where one material colour comes from. A vertex colour is chosen only when
// D3DRS_COLORVERTEX is on and the layout carries that colour, so ColorFor never names the
// placeholder white or black that EmitPosition gives a missing input. For example, D3DMCS_COLOR2
// with a layout that has no specular falls back to D3DMCS_MATERIAL.
uint8_t MaterialSource(const DeviceState& s, D3DRENDERSTATETYPE rs, bool hasDiffuse, bool hasSpecular) {
  if (!s.renderStates[D3DRS_COLORVERTEX]) return D3DMCS_MATERIAL;
  const DWORD source = s.renderStates[rs];
  if (source == D3DMCS_COLOR1 && hasDiffuse) return D3DMCS_COLOR1;
  if (source == D3DMCS_COLOR2 && hasSpecular) return D3DMCS_COLOR2;
  return D3DMCS_MATERIAL;
}

// Folds the fog states into one number: 0 for fog off, 1 to 3 for the D3DFOG formulas, and 4 for
// fog enabled with neither mode set, where EmitFog passes on the vertex's specular alpha. Table
// mode wins when both modes are set.
uint8_t FogModeFromState(const DeviceState& s) {
  if (!s.renderStates[D3DRS_FOGENABLE]) return 0;
  DWORD mode = s.renderStates[D3DRS_FOGTABLEMODE];
  if (mode == D3DFOG_NONE) mode = s.renderStates[D3DRS_FOGVERTEXMODE];
  return mode == D3DFOG_NONE ? 4 : static_cast<uint8_t>(mode);
}

// Stages up to the first whose colour operation is DISABLE.
uint8_t ActiveStages(const DeviceState& s) {
  // The bound is tested before the state is read, so with all stages active the loop stops at
  // kMaxStages without reading past the array.
  uint8_t n = 0;
  while (n < d3d8impl::kMaxStages && s.stageStates[n][D3DTSS_COLOROP] != D3DTOP_DISABLE) ++n;
  return n;
}

}  // namespace

// Never zero, because GLSL has no zero-length arrays: with no active stage the shader still
// declares d3d_TexCoord[1], and EmitTexCoords fills it with a constant.
int FixedTexCoordCount(uint8_t stageCount) { return stageCount > 0 ? stageCount : 1; }

// Reduces state and layout to what changes the shader's text; colours, matrices and light values
// stay uniforms. lightOrder needs room for kMaxActiveLights entries, and those from lightCount up
// are left unwritten. specularOut, fogOut and viewPosition are not set here; fogOut has to be
// final before NoteViewPosition runs, since that reads it.
FixedVertexKey FixedVertexKeyFromState(const DeviceState& s, const VertexLayout& layout, bool points,
                                       int* lightOrder) {
  FixedVertexKey k;
  k.points = points;
  k.pretransformed = layout.pretransformed;
  k.hasNormal = layout.Has(D3DVSDE_NORMAL);
  k.hasDiffuse = layout.Has(D3DVSDE_DIFFUSE);
  k.hasSpecular = layout.Has(D3DVSDE_SPECULAR);
  for (int i = 0; i < 8; ++i) k.texCoordSize[i] = layout.texCoordSize[i];
  k.lighting = !layout.pretransformed && s.renderStates[D3DRS_LIGHTING] != 0;
  if (k.lighting) {
    k.specular = s.renderStates[D3DRS_SPECULARENABLE] != 0;
    k.localViewer = s.renderStates[D3DRS_LOCALVIEWER] != 0;
    k.diffuseSource = MaterialSource(s, D3DRS_DIFFUSEMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
    k.specularSource = MaterialSource(s, D3DRS_SPECULARMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
    k.ambientSource = MaterialSource(s, D3DRS_AMBIENTMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
    k.emissiveSource = MaterialSource(s, D3DRS_EMISSIVEMATERIALSOURCE, k.hasDiffuse, k.hasSpecular);
    // Enabled lights are packed to the front, so the shader's light arrays are indexed by place in
    // this list and not by slot. With slots 2 and 5 enabled, lightOrder becomes 2, 5 and
    // lightCount 2. Enabled lights beyond kMaxActiveLights are left out.
    for (int slot = 0; slot < d3d8impl::kLightSlots && k.lightCount < d3d8impl::kMaxActiveLights; ++slot) {
      if (!s.lights[slot].enabled) continue;
      lightOrder[k.lightCount] = slot;
      k.lightType[k.lightCount++] = static_cast<uint8_t>(s.lights[slot].light.Type);
    }
  }
  k.normalize = s.renderStates[D3DRS_NORMALIZENORMALS] != 0;
  k.fogMode = FogModeFromState(s);
  k.rangeFog = k.fogMode != 0 && s.renderStates[D3DRS_RANGEFOGENABLE] != 0;
  k.flat = s.renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  // Distances cost clipping work even for disabled planes on some drivers: write only those needed.
  const DWORD planes = (s.renderStates[D3DRS_CLIPPING] && !layout.pretransformed) ? s.renderStates[D3DRS_CLIPPLANEENABLE] & 0x3F : 0;
  while ((planes >> k.clipPlanes) != 0) ++k.clipPlanes;
  k.stageCount = ActiveStages(s);
  for (int st = 0; st < k.stageCount; ++st) {
    // TEXCOORDINDEX packs the set number in its low bits and the generation mode in its high word:
    // 0x00020001 gives texSet 1 and texGen 2, and EmitTexCoords then ignores the set.
    const DWORD index = s.stageStates[st][D3DTSS_TEXCOORDINDEX];
    k.texSet[st] = static_cast<uint8_t>(index & 7);
    k.texGen[st] = static_cast<uint8_t>((index >> 16) & 3);
    const DWORD flags = s.stageStates[st][D3DTSS_TEXTURETRANSFORMFLAGS];
    // The mask keeps the component count and drops the D3DTTFF_PROJECTED bit. EmitTexCoords only
    // asks whether the result is nonzero.
    k.texTransform[st] = layout.pretransformed ? 0 : static_cast<uint8_t>(flags & 7);
  }
  return k;
}

// Whether a key needs the camera-space position, or clip space alone will do.
void NoteViewPosition(FixedVertexKey* k) {
  // Lists every reader of viewPos whose result depends on the real camera-space point. When this
  // comes out false, EmitPosition leaves viewPos.xy at zero, so new shader code that reads viewPos
  // needs its condition added here. Fog modes 0 and 4 use no distance and do not count.
  bool needed = (k->specular && k->localViewer) || (k->fogOut && k->fogMode >= 1 && k->fogMode <= 3);
  for (int i = 0; i < k->lightCount; ++i) needed |= k->lightType[i] != D3DLIGHT_DIRECTIONAL;
  for (int st = 0; st < k->stageCount; ++st) needed |= k->texGen[st] == 2 || k->texGen[st] == 3;
  k->viewPosition = needed;
}

namespace {

// Declared in full whatever the key; a uniform that main does not use may be inactive after
// linking and then has location -1. The light arrays have eight entries, which kMaxActiveLights
// must not exceed.
const char* kVertexUniforms = R"(
uniform mat4 d3d_WorldView;
uniform mat4 d3d_Projection;
uniform mat4 d3d_WorldViewProjection;
uniform mat3 d3d_NormalMatrix;
uniform mat4 d3d_TexMatrix[8];
uniform vec4 d3d_ViewportRhw;
uniform vec4 d3d_MatDiffuse, d3d_MatAmbient, d3d_MatSpecular, d3d_MatEmissive;
uniform float d3d_MatPower;
uniform vec4 d3d_GlobalAmbient;
uniform vec4 d3d_LightDiffuse[8], d3d_LightSpecular[8], d3d_LightAmbient[8];
uniform vec4 d3d_LightPosition[8], d3d_LightDirection[8], d3d_LightAttenuation[8], d3d_LightSpot[8];
uniform vec4 d3d_FogParams;
uniform float d3d_PointSize;
uniform vec4 d3d_PositionFixup;
uniform vec4 d3d_ClipPlane[6];
)";

std::string N(int i) { return std::to_string(i); }

// Returns the shader expression for a source picked by MaterialSource. vDiffuse and vSpecular are
// locals declared by EmitPosition, which therefore has to be emitted before EmitColors.
std::string ColorFor(uint8_t source, const char* material) {
  if (source == D3DMCS_COLOR1) return "vDiffuse";
  if (source == D3DMCS_COLOR2) return "vSpecular";
  return material;
}

// Input locations equal the D3DVSDE register numbers, with texture sets from 7 on, so vertex
// inputs can be bound by register. The fragment stage has to declare the outputs it reads with the
// same types, flat qualifier and array size.
void EmitInputs(const FixedVertexKey& k, std::string* out) {
  std::string& s = *out;
  s += "layout(location = 0) in vec4 d3d_InPosition;\n";
  if (k.hasNormal) s += "layout(location = 3) in vec3 d3d_InNormal;\n";
  if (k.hasDiffuse) s += "layout(location = 5) in vec4 d3d_InDiffuse;\n";
  if (k.hasSpecular) s += "layout(location = 6) in vec4 d3d_InSpecular;\n";
  for (int i = 0; i < 8; ++i)
    if (k.texCoordSize[i] != 0) s += "layout(location = " + N(7 + i) + ") in vec4 d3d_InTex" + N(i) + ";\n";
  const char* q = k.flat ? "flat " : "";
  s += std::string(q) + "out vec4 d3d_Diffuse;\n";
  if (k.specularOut) s += std::string(q) + "out vec4 d3d_Specular;\n";
  // Only the coordinates the stages read: every varying costs interpolation.
  s += "out vec4 d3d_TexCoord[" + N(FixedTexCoordCount(k.stageCount)) + "];\n";
  if (k.fogOut) s += "out float d3d_Fog;\n";
}

// Declares oPos, viewPos, n, vDiffuse and vSpecular on every path, so the later emitters can name
// them whatever the key. oPos stays in Direct3D's clip space, with z from 0 to w, until the end of
// main.
void EmitPosition(const FixedVertexKey& k, std::string* out) {
  std::string& s = *out;
  // With a viewport at x 0 and 640 wide, pixel x 160 gives ndc -0.5. An input w of 0.5 gives w = 2
  // and oPos.x = -1, which the divide turns back into -0.5. An input w of zero is taken as w = 1
  // to avoid dividing by zero.
  if (k.pretransformed) {
    // Screen pixels and 1/w: back to clip space so that GL divides and interpolates as Direct3D.
    s += "  vec4 p = d3d_InPosition;\n"
         "  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;\n"
         "  vec2 ndc = vec2((p.x - d3d_ViewportRhw.x) / d3d_ViewportRhw.z * 2.0 - 1.0,\n"
         "                  1.0 - (p.y - d3d_ViewportRhw.y) / d3d_ViewportRhw.w * 2.0);\n"
         "  vec4 oPos = vec4(ndc * w, p.z * w, w);\n"
         "  vec3 viewPos = vec3(0.0, 0.0, w);\n";
  } else if (k.viewPosition) {
    s += "  vec4 viewPos4 = d3d_WorldView * vec4(d3d_InPosition.xyz, 1.0);\n"
         "  vec3 viewPos = viewPos4.xyz;\n"
         "  vec4 oPos = d3d_Projection * viewPos4;\n";
  } else {
    // One product when nothing needs the camera-space position.
    s += "  vec4 oPos = d3d_WorldViewProjection * vec4(d3d_InPosition.xyz, 1.0);\n"
         "  vec3 viewPos = vec3(0.0, 0.0, oPos.w);\n";
  }
  // Without a normal n is zero, so nl is 0 and a light adds only its ambient part. The length test
  // below keeps a zero normal from turning into NaN in normalize.
  s += k.hasNormal ? "  vec3 n = d3d_NormalMatrix * d3d_InNormal;\n" : "  vec3 n = vec3(0.0);\n";
  if (k.hasNormal && k.normalize) s += "  if (dot(n, n) > 0.0) n = normalize(n);\n";
  s += k.hasDiffuse ? "  vec4 vDiffuse = d3d_InDiffuse;\n" : "  vec4 vDiffuse = vec4(1.0);\n";
  s += k.hasSpecular ? "  vec4 vSpecular = d3d_InSpecular;\n" : "  vec4 vSpecular = vec4(0.0);\n";
}

// Adds one light to the sums that EmitColors declares beforehand. The emitted braces give each
// light its own scope, so the same local names can repeat. i is the packed index, not the slot.
void EmitLight(const FixedVertexKey& k, int i, std::string* out) {
  std::string& s = *out;
  const std::string I = "[" + N(i) + "]";
  s += "  {\n    vec3 L; float att = 1.0;\n";
  if (k.lightType[i] == D3DLIGHT_DIRECTIONAL) {
    s += "    L = -d3d_LightDirection" + I + ".xyz;\n";
  } else {
    // a.xyz are the constant, linear and quadratic factors and a.w is the range, past which the
    // light is cut to zero. With a = (1, 0, 0.01, 100) and dist 10, att is 1 / 2 = 0.5. The max
    // guards against factors that sum to zero.
    s += "    vec3 d = d3d_LightPosition" + I + ".xyz - viewPos; float dist = length(d);\n"
         "    L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
         "    vec4 a = d3d_LightAttenuation" + I + ";\n"
         "    att = dist > a.w ? 0.0 : 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6);\n";
    // sp.x is the cosine above which the cone is fully lit, sp.y the one at which it goes dark,
    // sp.z the falloff exponent. With sp = (0.9, 0.7, 1.0), a rho of 0.8 gives 0.5. The dark case
    // is taken before pow, which so never gets a negative base.
    if (k.lightType[i] == D3DLIGHT_SPOT)
      s += "    vec4 sp = d3d_LightSpot" + I + ";\n"
           "    float rho = dot(-L, d3d_LightDirection" + I + ".xyz);\n"
           "    att *= rho > sp.x ? 1.0 : (rho <= sp.y ? 0.0 : pow((rho - sp.y) / max(sp.x - sp.y, 1e-6), sp.z));\n";
  }
  s += "    float nl = max(dot(n, L), 0.0);\n"
       "    diffuseSum += att * nl * d3d_LightDiffuse" + I + ".rgb;\n"
       "    ambientSum += att * d3d_LightAmbient" + I + ".rgb;\n";
  // Without a local viewer the direction to the eye is a constant -z, so highlights need no
  // camera-space position. The test on nl keeps highlights off surfaces turned away from the
  // light.
  if (k.specular) {
    s += k.localViewer ? "    vec3 V = length(viewPos) > 0.0 ? normalize(-viewPos) : vec3(0.0, 0.0, -1.0);\n"
                       : "    vec3 V = vec3(0.0, 0.0, -1.0);\n";
    s += "    if (nl > 0.0) specularSum += att * pow(max(dot(n, normalize(L + V)), 0.0), d3d_MatPower) * "
         "d3d_LightSpecular" + I + ".rgb;\n";
  }
  s += "  }\n";
}

void EmitColors(const FixedVertexKey& k, std::string* out) {
  std::string& s = *out;
  if (!k.lighting) {
    s += "  d3d_Diffuse = vDiffuse;\n";
    if (k.specularOut) s += "  d3d_Specular = vSpecular;\n";
    return;
  }
  s += "  vec3 diffuseSum = vec3(0.0), ambientSum = vec3(0.0), specularSum = vec3(0.0);\n";
  for (int i = 0; i < k.lightCount; ++i) EmitLight(k, i, out);
  // The diffuse source also supplies the output alpha: with D3DMCS_COLOR1 it is the vertex's
  // alpha, with D3DMCS_MATERIAL the material's. The other sources contribute only rgb.
  const std::string md = ColorFor(k.diffuseSource, "d3d_MatDiffuse");
  const std::string ma = ColorFor(k.ambientSource, "d3d_MatAmbient");
  const std::string ms = ColorFor(k.specularSource, "d3d_MatSpecular");
  const std::string me = ColorFor(k.emissiveSource, "d3d_MatEmissive");
  s += "  d3d_Diffuse = clamp(vec4(" + me + ".rgb + " + ma + ".rgb * (d3d_GlobalAmbient.rgb + ambientSum) + " + md +
       ".rgb * diffuseSum, " + md + ".a), 0.0, 1.0);\n";
  if (k.specularOut)
    s += k.specular ? "  d3d_Specular = clamp(vec4(" + ms + ".rgb * specularSum, vSpecular.a), 0.0, 1.0);\n"
                    : "  d3d_Specular = vec4(0.0, 0.0, 0.0, vSpecular.a);\n";
}

// A coordinate set of n components as (c.., 1, 0..): the 1 right after the last component is
// what lets a texture matrix's next row translate it.
std::string ExpandedSet(const FixedVertexKey& k, int set) {
  const std::string in = "d3d_InTex" + N(set);
  // A set the layout lacks has no d3d_InTex declared, so naming it would not compile; the default
  // case gives a constant instead.
  switch (k.texCoordSize[set]) {
    case 1: return "vec4(" + in + ".x, 1.0, 0.0, 0.0)";
    case 2: return "vec4(" + in + ".xy, 1.0, 0.0)";
    case 3: return "vec4(" + in + ".xyz, 1.0)";
    case 4: return in;
    default: return "vec4(0.0, 0.0, 0.0, 1.0)";
  }
}

void EmitTexCoords(const FixedVertexKey& k, std::string* out) {
  std::string& s = *out;
  for (int st = 0; st < FixedTexCoordCount(k.stageCount); ++st) {
    const std::string dst = "  d3d_TexCoord[" + N(st) + "] = ";
    if (st >= k.stageCount) {
      s += dst + "vec4(0.0, 0.0, 0.0, 1.0);\n";
      continue;
    }
    std::string tc;
    // Generated coordinates are all in camera space: the normal, the position, or the view ray
    // reflected about the normal. The reflection replaces a zero-length viewPos with +z to keep
    // normalize from producing NaN.
    switch (k.texGen[st]) {
      case 1: tc = "vec4(n, 1.0)"; break;
      case 2: tc = "vec4(viewPos, 1.0)"; break;
      case 3: tc = "vec4(reflect(length(viewPos) > 0.0 ? normalize(viewPos) : vec3(0.0, 0.0, 1.0), n), 1.0)"; break;
      default: tc = ExpandedSet(k, k.texSet[st]); break;
    }
    if (k.texTransform[st] != 0) tc = "d3d_TexMatrix[" + N(st) + "] * " + tc;
    s += dst + tc + ";\n";
  }
}

void EmitFog(const FixedVertexKey& k, std::string* out) {
  std::string& s = *out;
  if (!k.fogOut) return;
  if (k.fogMode == 0) {
    s += "  d3d_Fog = 1.0;\n";
    return;
  }
  if (k.fogMode == 4) {
    s += "  d3d_Fog = vSpecular.a;\n";
    return;
  }
  // For pretransformed vertices viewPos is (0, 0, w), so both forms measure w.
  s += k.rangeFog ? "  float fogDepth = length(viewPos);\n" : "  float fogDepth = abs(viewPos.z);\n";
  switch (k.fogMode) {
    case D3DFOG_EXP: s += "  d3d_Fog = exp(-d3d_FogParams.z * fogDepth);\n"; break;
    case D3DFOG_EXP2: s += "  d3d_Fog = exp(-pow(d3d_FogParams.z * fogDepth, 2.0));\n"; break;
    default:
      // d3d_FogParams.x is the start and y the end: with 10 and 110, a depth of 60 gives 0.5 and a
      // depth of 5 gives 1.05, as nothing is clamped at this point. Equal start and end give 1.0
      // instead of a division by zero.
      s += "  float fogRange = d3d_FogParams.y - d3d_FogParams.x;\n"
           "  d3d_Fog = fogRange != 0.0 ? (d3d_FogParams.y - fogDepth) / fogRange : 1.0;\n";
      break;
  }
}

}  // namespace

// The text depends on the key alone, so equal keys give equal shaders. specularOut, fogOut and
// viewPosition have to be set in the key by now.
std::string FixedFunctionVertexGlsl(const FixedVertexKey& k) {
  std::string s = "#version 330 core\n";
  EmitInputs(k, &s);
  s += kVertexUniforms;
  s += "void main() {\n";
  EmitPosition(k, &s);
  EmitColors(k, &s);
  EmitTexCoords(k, &s);
  EmitFog(k, &s);
  if (k.points) s += "  gl_PointSize = d3d_PointSize;\n";
  // The offset is multiplied by w so that it survives the perspective divide, and it is added
  // before y is scaled, so the scale applies to it too. The last step maps z from 0..w to GL's
  // -w..w: 0 becomes -w and w stays w.
  s += "  gl_Position = oPos;\n"
       "  gl_Position.xy += d3d_PositionFixup.xy * oPos.w;\n"
       "  gl_Position.y *= d3d_PositionFixup.z;\n"
       "  gl_Position.z = 2.0 * oPos.z - oPos.w;\n";
  // clipPlanes reaches up to the highest enabled plane, so a mask of 5 writes three distances,
  // plane 1 included. The planes have to be given in the clip space of oPos, before the changes
  // above.
  for (int i = 0; i < k.clipPlanes; ++i)
    s += "  gl_ClipDistance[" + N(i) + "] = dot(oPos, d3d_ClipPlane[" + N(i) + "]);\n";
  s += "}\n";
  return s;
}

}  // namespace d3d8gl
