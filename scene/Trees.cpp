/*
 * Reads tree records and expands them into vertices for one buffer per tree type. ParseBillboards
 * fills the record array, MakeBillboardTemplate makes the quad, and WriteTreeVertices combines the
 * two for a single type, taking colour and sway from the tables here.
 */
#include "Trees.h"

namespace {

// Types 0..3 and 7 show their picture only where it is nearly opaque (vertex alpha 0x46 and
// 0x64 against the alpha test's 0x30); 8 and 9 stand still.
constexpr DWORD kTreeColours[kTreeTypesDrawn] = {0x46ffffff, 0x46ffffff, 0x46ffffff, 0x46ffffff, 0xffffffff,
                                                 0xffffffff, 0xffffffff, 0x64ffffff, 0xffffffff, 0x64ffffff};
constexpr float kTreeSways[kTreeTypesDrawn] = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.0f, 0.0f};

constexpr float kInset = 0.02734375f;   // 7 / 256
constexpr float kOutset = 0.97265625f;  // 249 / 256

}  // namespace

DWORD TreeColour(int type) { return type >= 0 && type < kTreeTypesDrawn ? kTreeColours[type] : 0xffffffff; }

float TreeSway(int type) { return type >= 0 && type < kTreeTypesDrawn ? kTreeSways[type] : 0.0f; }

// The reader is a copy, so the caller's own read position does not move. Fields are read one by
// one because the file puts the type last, while Billboard declares it first.
int ParseBillboards(ByteReader reader, Billboard* out, int capacity) {
  int32_t count = 0;
  if (!reader.ReadI32(&count)) return 0;
  int read = 0;
  while (read < count && read < capacity) {
    Billboard tree;
    // The record goes into a local first, so one cut short by the end of the data never reaches
    // out.
    if (!reader.ReadVec3(&tree.position) || !reader.ReadFloat(&tree.size) || !reader.ReadI32(&tree.type)) break;
    out[read++] = tree;
  }
  return read;
}

void MakeBillboardTemplate(LitVertex (&out)[kTemplateVertexCount]) {
  const D3DXVECTOR3 normal(0.0f, 0.0f, 1.0f);
  // Columns are x, y, u, v. v grows downwards, so the top edge at y = 0.5 takes the small value.
  // Both triangles wind the same way.
  const float corners[kTemplateVertexCount][4] = {
      {-1.0f, -1.5f, kInset, kOutset}, {-1.0f, 0.5f, kInset, kInset}, {1.0f, -1.5f, kOutset, kOutset},
      {1.0f, 0.5f, kOutset, kInset},   {1.0f, -1.5f, kOutset, kOutset}, {-1.0f, 0.5f, kInset, kInset}};
  for (int k = 0; k < kTemplateVertexCount; ++k)
    out[k] = LitVertex(D3DXVECTOR3(corners[k][0], corners[k][1], 0.0f), normal, corners[k][2], corners[k][3],
                       0xffffffff);
}

int WriteTreeVertices(int type, const Billboard* trees, int count, const LitVertex (&templ)[kTemplateVertexCount],
                      BillboardVertex* out, int maxTrees) {
  int written = 0;
  for (int t = 0; t < count && written < maxTrees; ++t) {
    const Billboard& tree = trees[t];
    if (tree.type != type) continue;
    for (int k = 0; k < kTemplateVertexCount; ++k) {
      // Indexed by trees written, not by t, so the chosen type is packed without gaps: its second
      // tree fills out[6] to out[11].
      BillboardVertex& v = out[written * kTemplateVertexCount + k];
      v.corner = D3DXVECTOR3(templ[k].x, templ[k].y, templ[k].z);
      v.anchor = tree.position;
      v.colour = TreeColour(type);
      v.u = templ[k].u;
      v.v = templ[k].v;
      v.size = tree.size;
      v.sway = TreeSway(type);
      v.unused[0] = v.unused[1] = v.unused[2] = 0.0f;
    }
    ++written;
  }
  return written;
}
