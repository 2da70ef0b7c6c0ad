// Loading EMD files written by the model writer: materials, groups, vertex combos and buffers,
// and a table of damaged files that must each be refused without a crash.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "BufferManager.h"
#include "ModelFixtures.h"
#include "ModelTestSupport.h"

namespace models_test {
namespace {

using modelwriter::EmdFile;

class ModelLoadTest : public ModelDeviceTest {};

TEST_F(ModelLoadTest, CubeLoadsItsMaterialsGroupsAndBuffers) {
  EmdFile file = CubeFixture();
  file.materials[0].power = 7;  // replaced by 50 when read
  file.materials[1].wrapU = 0;
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(file)), 0);

  ASSERT_EQ(model.materialCount, 2);
  EXPECT_STREQ(model.materials[0].texture0.fileName, "wood.jpg");
  EXPECT_STREQ(model.materials[0].texture0.folder, "Texture\\");
  EXPECT_EQ(model.materials[0].texture0.textureId, -1);
  EXPECT_EQ(model.materials[0].material.Power, 50.0f);
  EXPECT_EQ(model.materials[0].material.Ambient.a, 1.0f);
  EXPECT_EQ(model.materials[0].material.Emissive.r, 0.0f);
  EXPECT_EQ(model.materials[1].wrapU, 0);
  EXPECT_EQ(model.materials[1].wrapV, 1);

  ASSERT_EQ(model.meshCount, 1);
  const ModelMesh& mesh = model.meshes[0];
  ASSERT_EQ(mesh.groups.size(), 2u);
  EXPECT_EQ(mesh.groups[0].materialIndex, 0);
  EXPECT_EQ(mesh.groups[0].alpha, 0) << "a .jpg texture is opaque";
  EXPECT_EQ(mesh.groups[0].faceCount, 8);
  EXPECT_EQ(mesh.groups[1].materialIndex, 1);
  EXPECT_EQ(mesh.groups[1].alpha, 1) << "a .tga texture is drawn in the alpha pass";
  EXPECT_EQ(mesh.groups[1].faceCount, 4);
  EXPECT_EQ(mesh.vertexCount, 24) << "each corner of the cube has three normals";

  const std::vector<ModelVertex> vertices = ReadVertices(mesh.vertexBuffer);
  ASSERT_EQ(vertices.size(), 24u);
  for (const ModelVertex& v : vertices) {
    EXPECT_EQ(std::fabs(v.position.x), 1.0f);
    EXPECT_TRUE(v.position.y == 0.0f || v.position.y == 2.0f);
    EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
    // The tangent is the cross product of (0, 1, 1) with the normal: for the top, normal (0, 1,
    // 0), it is (-1, 0, 0).
    EXPECT_EQ(v.tangent.x, v.normal.z - v.normal.y);
    EXPECT_EQ(v.tangent.y, v.normal.x);
    EXPECT_EQ(v.tangent.z, -v.normal.x);
    EXPECT_EQ(v.tu1, 0.0f) << "no second UV set";
  }
  // Every face corner points at a vertex of its face's normal.
  for (const FaceGroup& group : mesh.groups) {
    // Three corners per face, in the same order as pointIndices and normalIndices. A normal index
    // counts within its own point's normals, not over the mesh, so it is looked up through the
    // point.
    const std::vector<WORD> indices = ReadIndices(group.indexBuffer);
    ASSERT_EQ(indices.size(), size_t(group.faceCount) * 3);
    for (size_t i = 0; i < indices.size(); ++i) {
      ASSERT_LT(indices[i], 24);
      const SkinPoint& point = mesh.points[size_t(group.pointIndices[i])];
      EXPECT_EQ(vertices[indices[i]].position.x, point.position.x);
      const D3DXVECTOR3& n = point.normals[size_t(group.normalIndices[i])].normal;
      EXPECT_EQ(vertices[indices[i]].normal.y, n.y);
    }
  }
  EXPECT_EQ(model.boxMin.y, 0.0f);
  EXPECT_EQ(model.boxMax.y, 2.0f);
  EXPECT_EQ(mesh.centre.y, 1.0f);
  // The box is 2 on each side, so half its diagonal is sqrt(3).
  EXPECT_FLOAT_EQ(mesh.radius, std::sqrt(3.0f));
  EXPECT_GE(model.axesBuffer, 0) << "the gizmo's buffer is made by the loader";
}

// One point used by faces with two normals and one UV set, one without UV sets.
TEST_F(ModelLoadTest, CornersShareVerticesByPointNormalAndUv) {
  EmdFile file;
  modelwriter::Mesh mesh;
  mesh.name = "combos";
  for (int i = 0; i < 3; ++i) {
    modelwriter::Point p;
    p.position = {float(i), float(i == 1), 0};
    p.normals = {{{0, 0, -1}, {}}, {{0, 1, 0}, {}}};
    // Point 2 is left without a UV set although the group's channel names UV 0 for it; the loader
    // must take this as index -1 with UV (0, 0), not refuse it.
    if (i < 2) p.uvSets = {{{0.25f, 0.5f}, {0.75f, 1.0f}}};
    mesh.points.push_back(p);
  }
  modelwriter::FaceGroup group;
  group.points = {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}};
  // Only the first corner varies. Point 0 is met with a different normal or UV in each face,
  // points 1 and 2 with the same pair in all three, which makes 3 + 1 + 1 = 5 vertices.
  group.normals = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
  group.uvChannels = {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}};
  mesh.groups = {group};
  file.meshes = {mesh};
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(file)), 0);

  const ModelMesh& loaded = model.meshes[0];
  ASSERT_EQ(loaded.points[0].combos.size(), 3u) << "(n0, uv0), (n1, uv0), (n0, uv1)";
  EXPECT_EQ(loaded.points[0].combos[1].normalIndex, 1);
  EXPECT_EQ(loaded.points[0].combos[2].uv0Index, 1);
  EXPECT_EQ(loaded.points[1].combos.size(), 1u);
  EXPECT_EQ(loaded.points[2].combos[0].uv0Index, -1) << "the point has no UV set";
  // Each point's vertices lie together, starting at the running sum of the combos before it: 0, 0
  // + 3, 3 + 1. An index is that base plus the combo's number, so point 0 gives 0, 1 and 2 in the
  // three faces and the others stay at 3 and 4.
  EXPECT_EQ(loaded.vertexBase, (std::vector<int32_t>{0, 3, 4}));
  EXPECT_EQ(ReadIndices(loaded.groups[0].indexBuffer), (std::vector<WORD>{0, 3, 4, 1, 3, 4, 2, 3, 4}));
  const std::vector<ModelVertex> v = ReadVertices(loaded.vertexBuffer);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[2].tu0, 0.75f);
  EXPECT_EQ(v[1].normal.y, 1.0f);
  EXPECT_EQ(v[4].tu0, 0.0f);
  EXPECT_EQ(v[4].tv0, 0.0f);
}

// A damaged file: how to break a valid one, and why it must be refused.
struct BrokenCase {
  const char* name;
  std::function<void(EmdFile&)> damage;
};

TEST_F(ModelLoadTest, DamagedFilesAreRefusedWithNothingPublished) {
  // The cube has two materials and no bones, so material 2 and bone 3 are both past the end; -1 is
  // the lowest material a group may name.
  const BrokenCase cases[] = {
      {"point index past the points", [](EmdFile& f) { f.meshes[0].groups[0].points[0][1] = 999; }},
      {"negative point index", [](EmdFile& f) { f.meshes[0].groups[0].points[2][0] = -1; }},
      {"normal index past the point's normals", [](EmdFile& f) { f.meshes[0].groups[0].normals[0][0] = 5; }},
      {"UV index past the set", [](EmdFile& f) { f.meshes[0].groups[0].uvChannels[0][1][2] = 77; }},
      {"material that does not exist", [](EmdFile& f) { f.meshes[0].groups[0].material = 2; }},
      {"material below -1", [](EmdFile& f) { f.meshes[0].groups[1].material = -2; }},
      {"influence of a bone that does not exist",
       [](EmdFile& f) { f.meshes[0].points[0].influences = {{3, 1, {}}}; }},
      {"mesh name past its field", [](EmdFile& f) { f.meshes[0].name = std::string(64, 'm'); }},
      {"bone name past its field", [](EmdFile& f) { f.bones = {{std::string(70, 'b'), 0}}; }},
      {"texture name past its field", [](EmdFile& f) { f.materials[0].texture0 = std::string(128, 't') + ".jpg"; }},
      {"wrong version", [](EmdFile& f) { f.version = 0x0200; }},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new copy for each case, so that damage does not add up and every refusal has a single
    // cause.
    EmdFile file = CubeFixture();
    c.damage(file);
    Model model;
    EXPECT_EQ(LoadEmd(model, modelwriter::WriteEmd(file)), E_FAIL);
    // Even when the fault lies late, in a mesh, the materials read before it must not show in the
    // model.
    EXPECT_EQ(model.meshCount, 0);
    EXPECT_EQ(model.materialCount, 0);
    EXPECT_TRUE(model.meshes.empty());
  }
}

// Counts and terminators patched into the bytes of a valid file.
TEST_F(ModelLoadTest, DamagedBytesAreRefused) {
  const std::vector<uint8_t> good = modelwriter::WriteEmd(CubeFixture());
  // Overwrites bytes in place without changing the length; at + bytes.size() must stay within the
  // file, as nothing checks it here.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> out = good;
    for (size_t i = 0; i < bytes.size(); ++i) out[at + i] = bytes[i];
    return out;
  };
  // Offsets: header 10, then material 0 "wood.jpg" at 58 and its empty second name at 67,
  // material 1 from 68 with "glass.tga" at 116 ending at 126, the bone count at 127.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"wrong magic", patched(0, {'e', 'm', 'x'})},
      {"huge material count", patched(6, {0xFF, 0xFF})},
      {"huge bone count", patched(127, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"negative bone count", patched(127, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"huge mesh count", patched(131, {0x40, 0x42, 0x0F, 0x00})},
      {"huge point count", patched(140, {0xFF, 0xFF, 0xFF, 0x0F})},
      {"no terminator anywhere", std::vector<uint8_t>(good.begin(), good.begin() + 64)},
  };
  // These check the offsets above. If the writer's layout moved, the patches would hit other
  // fields and a case could be refused for the wrong reason.
  ASSERT_EQ(std::string(good.begin() + 58, good.begin() + 66), "wood.jpg");
  ASSERT_EQ(std::string(good.begin() + 135, good.begin() + 139), "cube");
  // The patched counts are little-endian: 0x40, 0x42, 0x0F, 0x00 is 1,000,000 meshes, and 0xFF,
  // 0xFF, 0xFF, 0x0F is 268,435,455 points. The cut at 64 bytes ends inside "wood.jpg", which
  // starts at 58.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Model model;
    EXPECT_EQ(LoadEmd(model, c.bytes), E_FAIL);
    EXPECT_EQ(model.meshCount, 0);
  }
  // Channels of a group without faces take no bytes; a huge number of them is still refused.
  EmdFile faceless;
  faceless.meshes.push_back({"m", {}, {modelwriter::FaceGroup{}}});
  std::vector<uint8_t> channels = modelwriter::WriteEmd(faceless);
  // The file ends with the channel count, whose last byte is the most significant, so this one
  // byte makes it huge.
  channels[channels.size() - 1] = 0x7F;
  Model noFaces;
  EXPECT_EQ(LoadEmd(noFaces, channels), E_FAIL);
  // Every shorter prefix of the file ends inside a record.
  for (size_t length = 0; length < good.size(); ++length) {
    // The lengths start with the empty input and stop short of the whole file, which would load.
    Model model;
    ASSERT_EQ(LoadEmd(model, std::vector<uint8_t>(good.begin(), good.begin() + long(length))), E_FAIL)
        << "prefix of " << length << " bytes";
  }
}

TEST_F(ModelLoadTest, TooManyVerticesForSixteenBitIndicesIsRefused) {
  EmdFile file;
  modelwriter::Mesh mesh;
  // 65,537 distinct corners: one point with that many normals, each used once.
  modelwriter::Point point;
  point.position = {0, 0, 0};
  for (int i = 0; i < 65537; ++i) point.normals.push_back({{float(i), 0, 1}, {}});
  mesh.points = {point};
  modelwriter::FaceGroup group;
  // Whole triples cover normals 0 to 65534; 65535 and 65536 are left for the face added below,
  // whose third corner reuses normal 0 and so adds no vertex. That makes 65,537, one more than the
  // 65,536 a 16-bit index can reach.
  for (int32_t i = 0; i + 2 < 65537; i += 3) {
    group.points.push_back({0, 0, 0});
    group.normals.push_back({i, i + 1, i + 2});
  }
  group.points.push_back({0, 0, 0});
  group.normals.push_back({65535, 65536, 0});
  mesh.groups = {group};
  file.meshes = {mesh};
  Model model;
  EXPECT_EQ(LoadEmd(model, modelwriter::WriteEmd(file)), E_FAIL);
  EXPECT_EQ(g_bufferManager.vbCount, 1) << "only the axes buffer was made";

  // One vertex fewer fits.
  file.meshes[0].groups[0].normals.back() = {65535, 0, 1};
  // The same Model is loaded again after the refusal. Normal 65536 is still in the file but no
  // corner uses it, so it costs no vertex.
  EXPECT_EQ(LoadEmd(model, modelwriter::WriteEmd(file)), 0);
  EXPECT_EQ(model.meshes[0].vertexCount, 65536);
}

TEST_F(ModelLoadTest, OnlyTheFirst9950MeshesAreRead) {
  EmdFile file;
  file.meshes.resize(10000);
  std::vector<uint8_t> bytes = modelwriter::WriteEmd(file);
  // An empty mesh takes 9 bytes, so this removes exactly the last 50 of 10,000. Reading even one
  // mesh past 9950 would run into the end of the data and fail.
  bytes.resize(bytes.size() - 50 * 9);  // the ignored meshes need not even be there
  Model model;
  ASSERT_EQ(LoadEmd(model, bytes), 0);
  EXPECT_EQ(model.meshCount, 9950);
  EXPECT_EQ(g_bufferManager.vbCount, 1) << "meshes without points get no buffer";
}

TEST_F(ModelLoadTest, EmptyNamesAndGroupsWithoutFacesNeedNoBuffers) {
  EmdFile file = CubeFixture();
  file.materials[1].texture0 = "";
  file.meshes[0].groups.push_back({});
  file.meshes.push_back({"empty", {}, {}});
  Model model;
  ASSERT_EQ(LoadEmd(model, modelwriter::WriteEmd(file)), 0);
  EXPECT_EQ(model.meshes[0].groups[1].alpha, 0) << "an empty texture name is opaque";
  EXPECT_EQ(model.meshes[0].groups[2].indexBuffer, kNoBuffer);
  EXPECT_EQ(model.meshes[1].vertexBuffer, kNoBuffer);
  EXPECT_EQ(model.meshes[1].vertexCount, 0);
  // One index buffer for each of the cube's two groups; the group without faces and the mesh
  // without points add none.
  EXPECT_EQ(g_bufferManager.ibCount, 2);
}

TEST_F(ModelLoadTest, WithoutDataTheFileIsReadFromDisk) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
  // to a literal.
  char folder[] = "/tmp/fenmarrow-models-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/cube.emd";
  const std::vector<uint8_t> bytes = modelwriter::WriteEmd(CubeFixture());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  // Closing flushes the bytes to disk; the load below opens the file anew.
  std::fclose(out);

  Model fromDisk;
  EXPECT_EQ(fromDisk.Load((std::string(folder) + "\\cube.emd").c_str(), nullptr, 0), 0) << "'\\' counts as '/'";
  EXPECT_EQ(fromDisk.meshCount, 1);

  Model missing;
  testing::internal::CaptureStderr();
  EXPECT_EQ(missing.Load((std::string(folder) + "/none.emd").c_str(), nullptr, 0), E_FAIL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Couldn't open the model file.\n");
  EXPECT_EQ(missing.meshCount, 0);
  // rmdir removes only an empty folder, so the file goes first.
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace models_test
