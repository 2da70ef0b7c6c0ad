// The texture-stage cascade as a GLSL fragment shader: each stage combines its arguments with
// its colour and alpha operations into CURRENT (or TEMP), then specular, fog and the alpha test.
#include <string>

#include "Resources.h"
#include "ShaderGen.h"

namespace d3d8gl {
namespace {

using d3d8impl::DeviceState;

bool ReadsTexture(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

bool StageReadsTexture(const DWORD* ts) {
  const DWORD op = ts[D3DTSS_COLOROP];
  // These operations use the stage's texture without naming it in an argument, so the arguments
  // alone would not show it.
  if (op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE || op == D3DTOP_BLENDTEXTUREALPHA ||
      op == D3DTOP_BLENDTEXTUREALPHAPM)
    return true;
  return ReadsTexture(ts[D3DTSS_COLORARG1]) || ReadsTexture(ts[D3DTSS_COLORARG2]) ||
         ReadsTexture(ts[D3DTSS_COLORARG0]) || ReadsTexture(ts[D3DTSS_ALPHAARG1]) ||
         ReadsTexture(ts[D3DTSS_ALPHAARG2]) || ReadsTexture(ts[D3DTSS_ALPHAARG0]);
}

}  // namespace

StageKey StageKeyFromState(const DeviceState& s, bool programmableVertices) {
  // Stages that are not reached keep their zero bytes, so leftover state behind a disabled stage
  // does not give a second key for the same shader.
  StageKey k;
  for (int st = 0; st < d3d8impl::kMaxStages; ++st) {
    const DWORD* ts = s.stageStates[st];
    // The first disabled stage ends the cascade, even if later ones are set up.
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    StageKey::Stage& out = k.stages[st];
    out.hasTexture = s.textures[st] != nullptr;
    // A stage that reads a texture it does not have passes its input through.
    const bool passThrough = !out.hasTexture && StageReadsTexture(ts);
    // Passing through means selecting argument 1 with CURRENT in its place, for colour and alpha
    // alike. It also replaces a bump operation, so the next stage, which looks at this key, adds
    // no offset.
    out.colorOp = static_cast<uint8_t>(passThrough ? static_cast<DWORD>(D3DTOP_SELECTARG1) : ts[D3DTSS_COLOROP]);
    out.colorArg[0] = static_cast<uint8_t>(ts[D3DTSS_COLORARG0]);
    out.colorArg[1] = static_cast<uint8_t>(passThrough ? D3DTA_CURRENT : ts[D3DTSS_COLORARG1]);
    out.colorArg[2] = static_cast<uint8_t>(ts[D3DTSS_COLORARG2]);
    out.alphaOp = static_cast<uint8_t>(passThrough ? static_cast<DWORD>(D3DTOP_SELECTARG1) : ts[D3DTSS_ALPHAOP]);
    out.alphaArg[0] = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG0]);
    out.alphaArg[1] = static_cast<uint8_t>(passThrough ? D3DTA_CURRENT : ts[D3DTSS_ALPHAARG1]);
    out.alphaArg[2] = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG2]);
    out.resultTemp = ts[D3DTSS_RESULTARG] == D3DTA_TEMP;
    for (uint8_t arg : {out.colorArg[0], out.colorArg[1], out.colorArg[2], out.alphaArg[0], out.alphaArg[1], out.alphaArg[2]})
      if ((arg & D3DTA_SELECTMASK) == D3DTA_SPECULAR) k.readsSpecular = 1;
    const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    // The count in the low three bits names the last coordinate, which is the divisor: 3 divides
    // by z. A count below 2 leaves no division, and neither do programmable vertices.
    if (!programmableVertices && (flags & D3DTTFF_PROJECTED) && (flags & 7) >= 2)
      out.projectDivide = static_cast<uint8_t>(flags & 7);
    k.stageCount = static_cast<uint8_t>(st + 1);
  }
  // A test that always passes gets the same key as no test, which saves a program and the discard.
  if (s.renderStates[D3DRS_ALPHATESTENABLE] && s.renderStates[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS)
    k.alphaFunc = static_cast<uint8_t>(s.renderStates[D3DRS_ALPHAFUNC]);
  k.fog = s.renderStates[D3DRS_FOGENABLE] != 0;
  k.specularAdd = s.renderStates[D3DRS_SPECULARENABLE] != 0;
  // The specular add reads d3d_Specular even when no argument does, so the input must be declared
  // for it as well.
  k.readsSpecular |= k.specularAdd;
  k.flat = !programmableVertices && s.renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  // The fragment shader's array must have the size the vertex shader writes: 8 for programmable
  // vertices, else the count both generators take from FixedTexCoordCount.
  k.texCoords = static_cast<uint8_t>(programmableVertices ? 8 : FixedTexCoordCount(k.stageCount));
  return k;
}

namespace {

std::string N(int i) { return std::to_string(i); }

// An argument's value as a vec4, with its complement and alpha-replicate modifiers.
std::string Arg(uint8_t arg, int stage) {
  std::string v;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = "d3d_Diffuse"; break;
    case D3DTA_CURRENT: v = "current"; break;
    case D3DTA_TEXTURE: v = "tex" + N(stage); break;
    case D3DTA_TFACTOR: v = "d3d_TextureFactor"; break;
    case D3DTA_SPECULAR: v = "d3d_Specular"; break;
    case D3DTA_TEMP: v = "temp"; break;
    default: v = "current"; break;
  }
  // Replication comes before the complement, so with both set a texture argument of stage 0
  // becomes (vec4(1.0) - vec4(tex0.a)).
  if (arg & D3DTA_ALPHAREPLICATE) v = "vec4(" + v + ".a)";
  if (arg & D3DTA_COMPLEMENT) v = "(vec4(1.0) - " + v + ")";
  return v;
}

// The operation on arguments a1, a2, a0 (already swizzled to .rgb or .a) of stage `stage`.
std::string Op(uint8_t op, const std::string& a1, const std::string& a2, const std::string& a0, int stage,
               const std::string& sw) {
  const std::string tex = "tex" + N(stage);
  // The arguments arrive as plain swizzled names such as c1.rgb, so they need no brackets in the
  // products. GLSL's mix(x, y, t) gives y at t = 1, hence argument 2 goes first: full alpha
  // selects argument 1.
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", d3d_Diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", d3d_TextureFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
    // Works on whole colours, not on the swizzled arguments, so it names c1 and c2 itself. Two
    // arguments of (1.0, 0.5, 0.5) give 4 * 0.25 = 1.
    case D3DTOP_DOTPRODUCT3: return "vec4(4.0 * dot(c1.rgb - 0.5, c2.rgb - 0.5))" + sw;
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return a1;  // PREMODULATE and the colour-only forms in alpha: the first argument
  }
}

std::string ColorOp(const StageKey::Stage& st, int stage) {
  // These four mix the colour and alpha of argument 1, which Op cannot do because it is given one
  // swizzle only.
  switch (st.colorOp) {
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return "c1.rgb + c1.a * c2.rgb";
    case D3DTOP_MODULATECOLOR_ADDALPHA: return "c1.rgb * c2.rgb + c1.a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - c1.a) * c2.rgb + c1.rgb";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec3(1.0) - c1.rgb) * c2.rgb + c1.a";
    default: return Op(st.colorOp, "c1.rgb", "c2.rgb", "c0.rgb", stage, ".rgb");
  }
}

void EmitStage(const StageKey& k, int i, std::string* out) {
  std::string& s = *out;
  const StageKey::Stage& st = k.stages[i];
  const std::string I = N(i);
  s += "  // stage " + I + "\n";
  if (st.hasTexture) {
    std::string uv = "d3d_TexCoord[" + I + "].xy";
    if (st.projectDivide != 0) {
      // Indexed by the count, not the component: 2 gives y, 3 gives z, 4 gives w. The first two
      // entries are not reached, since the key holds 0 or at least 2.
      static const char* kComponent[] = {"x", "x", "y", "z", "w"};
      uv = "(" + uv + " / d3d_TexCoord[" + I + "]." + kComponent[st.projectDivide] + ")";
    }
    // The offset is added after the projective divide, so it is not scaled by it.
    if (i > 0 && (k.stages[i - 1].colorOp == D3DTOP_BUMPENVMAP || k.stages[i - 1].colorOp == D3DTOP_BUMPENVMAPLUMINANCE))
      uv += " + bump";
    // The index is written out as a literal because GLSL 3.30 allows only constant indices into
    // sampler arrays. The variable is declared outside the stage's braces and carries the stage
    // number to stay unique.
    s += "  vec4 tex" + I + " = texture(d3d_Sampler[" + I + "], " + uv + ");\n";
  } else {
    // Declared even without a texture, so that an operation that names it still compiles.
    s += "  vec4 tex" + I + " = vec4(1.0);\n";
  }
  if (st.colorOp == D3DTOP_BUMPENVMAP || st.colorOp == D3DTOP_BUMPENVMAPLUMINANCE) {
    // du, dv through the stage's 2 x 2 matrix move the next stage's coordinates.
    s += "  bump = vec2(tex" + I + ".r * d3d_BumpMat[" + I + "].x + tex" + I + ".g * d3d_BumpMat[" + I + "].z,\n"
         "              tex" + I + ".r * d3d_BumpMat[" + I + "].y + tex" + I + ".g * d3d_BumpMat[" + I + "].w);\n";
    // A bump stage leaves current and temp as they were; its only result is the offset for the
    // next stage.
    return;
  }
  // The braces let every stage reuse the names c1, a1, rgb and alpha.
  s += "  {\n";
  s += "    vec4 c1 = " + Arg(st.colorArg[1], i) + ", c2 = " + Arg(st.colorArg[2], i) + ", c0 = " +
       Arg(st.colorArg[0], i) + ";\n";
  s += "    vec3 rgb = " + ColorOp(st, i) + ";\n";
  if (st.alphaOp == D3DTOP_DISABLE) {
    // A disabled alpha operation carries the alpha of current along, also when the stage writes to
    // temp.
    s += "    float alpha = current.a;\n";
  } else {
    s += "    vec4 a1 = " + Arg(st.alphaArg[1], i) + ", a2 = " + Arg(st.alphaArg[2], i) + ", a0 = " +
         Arg(st.alphaArg[0], i) + ";\n";
    std::string alpha = Op(st.alphaOp, "a1.a", "a2.a", "a0.a", i, ".a");
    // Op's form of this operation reads the colour arguments c1 and c2, so the alpha version is
    // written here from a1 and a2.
    if (st.alphaOp == D3DTOP_DOTPRODUCT3) alpha = "4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5)";
    s += "    float alpha = " + alpha + ";\n";
  }
  // Each stage's result is clamped, so a later stage never sees more than 1: MODULATE2X of 0.8 and
  // 0.9 gives 1.0, not 1.44.
  s += std::string("    ") + (st.resultTemp ? "temp" : "current") + " = clamp(vec4(rgb, alpha), 0.0, 1.0);\n";
  s += "  }\n";
}

void EmitAlphaTest(uint8_t func, std::string* out) {
  if (func == 0) return;
  // Direct3D compares the 8-bit alpha with the 8-bit reference.
  static const char* kPass[] = {"", "false", "a < ref", "a == ref", "a <= ref", "a > ref", "a != ref", "a >= ref", "true"};
  // The table is indexed by D3DCMP_ values 1 to 8, and anything above passes. An alpha of 0.5
  // becomes floor(128.0) = 128, so GREATEREQUAL with reference 128 keeps the pixel.
  const char* pass = func <= D3DCMP_ALWAYS ? kPass[func] : "true";
  *out += "  int a = int(floor(current.a * 255.0 + 0.5));\n"
          "  int ref = int(d3d_AlphaRef);\n"
          "  if (!(" + std::string(pass) + ")) discard;\n";
}

}  // namespace

std::string StageFragmentGlsl(const StageKey& k) {
  // Flat shading marks only the two colours; texture coordinates and fog are still interpolated.
  const char* q = k.flat ? "flat " : "";
  std::string s = "#version 330 core\n";
  // Only what the stages read: every varying costs interpolation.
  s += std::string(q) + "in vec4 d3d_Diffuse;\n";
  if (k.readsSpecular) s += std::string(q) + "in vec4 d3d_Specular;\n";
  s += "in vec4 d3d_TexCoord[" + N(k.texCoords) + "];\n";
  if (k.fog) s += "in float d3d_Fog;\n";
  s += ""
       "uniform sampler2D d3d_Sampler[8];\n"
       "uniform vec4 d3d_TextureFactor;\n"
       "uniform vec4 d3d_BumpMat[8];\n"
       "uniform float d3d_AlphaRef;\n"
       "uniform vec4 d3d_FogColor;\n"
       "out vec4 d3d_FragColor;\n"
       "void main() {\n"
       "  vec4 current = d3d_Diffuse;\n"
       "  vec4 temp = vec4(0.0);\n"
       "  vec2 bump = vec2(0.0);\n";
  // CURRENT starts as the diffuse colour, so with no active stage the diffuse colour is the
  // result.
  for (int i = 0; i < k.stageCount; ++i) EmitStage(k, i, &s);
  // Specular is added after the last stage and before fog, so that fog covers the highlights too.
  // Both steps change rgb only, so the alpha test still sees the cascade's alpha.
  if (k.specularAdd) s += "  current.rgb = clamp(current.rgb + d3d_Specular.rgb, 0.0, 1.0);\n";
  // A factor of 1 keeps the pixel's colour and 0 gives pure fog colour.
  if (k.fog) s += "  current.rgb = mix(d3d_FogColor.rgb, current.rgb, clamp(d3d_Fog, 0.0, 1.0));\n";
  EmitAlphaTest(k.alphaFunc, &s);
  s += "  d3d_FragColor = current;\n}\n";
  return s;
}

}  // namespace d3d8gl
