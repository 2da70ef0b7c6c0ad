// The sky list in its binary and text forms, the faces it names, and the box's 36 vertices.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "MathUtils.h"
#include "SkyBox.h"

namespace {

// An int32 count and the names, each with its NUL; `extra` follows.
std::vector<uint8_t> ListBytes(int32_t count, const std::vector<std::string>& names, const std::string& extra = "") {
  std::vector<uint8_t> bytes;
  // Writes the count lowest byte first; going through uint32_t makes -1 come out as four 0xff
  // bytes. The count is not checked against names, so that lists with a wrong count can be built.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i)));
  for (const std::string& name : names) {
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
  }
  bytes.insert(bytes.end(), extra.begin(), extra.end());
  return bytes;
}

// The names stand in the order the list stores them, so the stem "a" gives
// "texture/SkyBox/a_bk.jpg" first and "texture/SkyBox/a_dn.jpg" last.
std::vector<std::string> SixNames(const std::string& stem) {
  std::vector<std::string> names;
  for (const char* end : {"_bk.jpg", "_ft.jpg", "_rt.jpg", "_lf.jpg", "_up.jpg", "_dn.jpg"})
    names.push_back("texture/SkyBox/" + stem + end);
  return names;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A malloc'ed copy, as the archive hands out, for Load to take over.
uint8_t* Extracted(const std::vector<uint8_t>& bytes) {
  // malloc(0) may return null, and Load takes a null buffer as the order to read the file instead,
  // so empty input still gets one byte.
  auto* copy = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

void LoadBytes(SkyBox& sky, const std::vector<uint8_t>& bytes) {
  sky.Load("Data/SkyBox.esb", Extracted(bytes), static_cast<uint32_t>(bytes.size()));
}

// The list's order is not that of the axes: the third name, _rt, belongs to negative x and the
// fourth, _lf, to positive x.
TEST(SkyList, FaceNamesGoToTheirSides) {
  SkyBox sky;
  LoadBytes(sky, ListBytes(1, SixNames("a")));
  ASSERT_EQ(sky.skyCount, 1);
  const SkyFaceSet& set = sky.skies[0];
  EXPECT_STREQ(set.posZ.fileName, "texture/SkyBox/a_bk.jpg");
  EXPECT_STREQ(set.negZ.fileName, "texture/SkyBox/a_ft.jpg");
  EXPECT_STREQ(set.negX.fileName, "texture/SkyBox/a_rt.jpg");
  EXPECT_STREQ(set.posX.fileName, "texture/SkyBox/a_lf.jpg");
  EXPECT_STREQ(set.posY.fileName, "texture/SkyBox/a_up.jpg");
  EXPECT_STREQ(set.negY.fileName, "texture/SkyBox/a_dn.jpg");
  for (int k = 0; k < kSkyFaceCount; ++k) {
    // Reading the list only records names; an id of -1 marks a face whose texture has not been
    // loaded.
    EXPECT_EQ(set.Face(k).textureId, -1);
    EXPECT_STREQ(set.Face(k).folder, "");
  }
}

TEST(SkyList, BinaryFormCases) {
  // A name may take 128 bytes with its NUL, so 127 characters are the most that fit and 128 are
  // rejected.
  const std::string longest(127, 'n');
  std::vector<std::string> tooLong = SixNames("a");
  // Only the fourth name is too long, which shows that one bad name rejects the whole list, even
  // after good ones.
  tooLong[3] = std::string(128, 'n');
  std::vector<uint8_t> unterminated = ListBytes(1, SixNames("a"));
  // Drops the last name's NUL, so a parser that looked for it without minding the size would read
  // past the end.
  unterminated.pop_back();
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int skies;  // -1: rejected
  } cases[] = {
      {"one sky", ListBytes(1, SixNames("a")), 1},
      {"two skies", ListBytes(2, Concat(SixNames("a"), SixNames("b"))), 2},
      {"no sky", ListBytes(0, {}), 0},
      {"bytes after the last record", ListBytes(1, SixNames("a"), "trailing"), 1},
      {"empty names", ListBytes(1, {"", "", "", "", "", ""}), 1},
      {"127-byte name", ListBytes(1, {longest, longest, longest, longest, longest, longest}), 1},
      {"128-byte name", ListBytes(1, tooLong), -1},
      {"negative count", ListBytes(-1, SixNames("a")), -1},
      {"count far beyond the data", ListBytes(0x7fffffff, SixNames("a")), -1},
      {"fewer records than counted", ListBytes(2, SixNames("a")), -1},
      {"last name without its NUL", unterminated, -1},
      {"count cut short", {1, 0, 0}, -1},
      {"nothing", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with three entries, so a parse that appended to the vector, or left it alone on
    // failure, would give the wrong size.
    std::vector<SkyFaceSet> skies(3);
    EXPECT_EQ(SkyBox::ParseSkyList(c.bytes.data(), c.bytes.size(), &skies), c.skies >= 0);
    EXPECT_EQ(static_cast<int>(skies.size()), c.skies < 0 ? 0 : c.skies);
    // Through Load, after a good list: a bad one leaves no sky at all.
    SkyBox sky;
    LoadBytes(sky, ListBytes(1, SixNames("old")));
    LoadBytes(sky, c.bytes);
    EXPECT_EQ(sky.skyCount, c.skies < 0 ? 0 : c.skies);
    // skyCount and the vector must agree after a rejected list too, as an index checked against
    // the count is used on the vector.
    EXPECT_EQ(sky.skies.size(), static_cast<size_t>(sky.skyCount));
  }
}

TEST(SkyList, TextFormCases) {
  // The text form has the same limit of 127 characters as the binary one.
  const std::string tooLong(128, 'n');
  const struct {
    const char* what;
    std::string text;
    int skies;
  } cases[] = {
      {"one sky", "1 a b c d e f", 1},
      {"any white space", "2\r\n a\tb c\nd e f\n\ng h i j k l\n", 2},
      {"no sky", "0", 0},
      {"names missing", "1 a b c", -1},
      {"negative count", "-1 a b c d e f", -1},
      {"count not a number", "one a b c d e f", -1},
      {"count with junk", "1x a b c d e f", -1},
      {"name too long", "1 a b c d e " + tooLong, -1},
      {"nothing", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SkyFaceSet> skies;
    // The size is passed along with the text, so the parser has to stop there and not count on a
    // NUL.
    EXPECT_EQ(SkyBox::ParseSkyListText(c.text.data(), c.text.size(), &skies), c.skies >= 0);
    EXPECT_EQ(static_cast<int>(skies.size()), c.skies < 0 ? 0 : c.skies);
  }
  std::vector<SkyFaceSet> skies;
  // The size 19 is one digit plus six times a space and a two-character name, so the last name
  // ends exactly at the end of the data with no white space after it.
  ASSERT_TRUE(SkyBox::ParseSkyListText("1 p0 p1 p2 p3 p4 p5", 19, &skies));
  EXPECT_STREQ(skies[0].posZ.fileName, "p0");
  EXPECT_STREQ(skies[0].negY.fileName, "p5");
}

TEST(SkyList, FilesAreReadWhenNoBufferIsGiven) {
  const std::string folder = d3d8test::TempDir();
  const std::string binary = folder + "/SkyBox.esb";
  const std::string text = folder + "/SkyBox.txt";
  const std::vector<uint8_t> bytes = ListBytes(2, Concat(SixNames("a"), SixNames("b")));
  std::FILE* f = std::fopen(binary.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  f = std::fopen(text.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("1 t0 t1 t2 t3 t4 t5\n", f);
  std::fclose(f);

  SkyBox sky;
  // A null buffer makes Load open the path itself.
  sky.Load(binary.c_str(), nullptr, 0);
  ASSERT_EQ(sky.skyCount, 2);
  // This is the twelfth and last name in the file, so finding it shows that the whole file was
  // read.
  EXPECT_STREQ(sky.skies[1].negY.fileName, "texture/SkyBox/b_dn.jpg");
  // A file that cannot be opened changes nothing.
  sky.Load((folder + "/missing.esb").c_str(), nullptr, 0);
  // A missing file keeps the two skies from before, whereas a file with bad contents would drop
  // them.
  sky.LoadText((folder + "/missing.txt").c_str());
  EXPECT_EQ(sky.skyCount, 2);
  sky.LoadText(text.c_str());
  // The text list replaces the two skies rather than adding a third.
  ASSERT_EQ(sky.skyCount, 1);
  EXPECT_STREQ(sky.skies[0].posY.fileName, "t4");
  // Reached only when no ASSERT above has failed, since a failed ASSERT returns from the test at
  // once and leaves the files behind.
  unlink(binary.c_str());
  unlink(text.c_str());
}

// Every face lies on its plane, faces the inside, carries its normal, and keeps its texture
// coordinates off the picture's edges, the same at a corner in both of its triangles.
TEST(SkyBoxVertices, FacesLieOnTheirPlanesAndFaceTheInside) {
  LitVertex v[kSkyVertexCount];
  // Needs no device, as the vertices are written straight into the caller's array, which must hold
  // all 36.
  SkyBox::BuildVertices(v);
  const struct {
    int axis;  // 0 x, 1 y, 2 z
    float plane;
    D3DXVECTOR3 normal;
  } faces[kSkyFaceCount] = {
      {2, 1000, {0, 0, -1}}, {2, -1000, {0, 0, 1}}, {0, -1000, {1, 0, 0}},
      {0, 1000, {-1, 0, 0}}, {1, 750, {0, -1, 0}},  {1, -750, {0, -1, 0}},
  };
  for (int k = 0; k < kSkyFaceCount; ++k) {
    SCOPED_TRACE("face " + std::to_string(k));
    for (int i = 6 * k; i < 6 * k + 6; ++i) {
      const float at[3] = {v[i].x, v[i].y, v[i].z};
      EXPECT_EQ(at[faces[k].axis], faces[k].plane);
      // Each vertex is a corner of a box 2000 wide and deep and 1500 high, centred on the origin.
      EXPECT_TRUE(std::abs(v[i].x) == 1000 && std::abs(v[i].y) == 750 && std::abs(v[i].z) == 1000);
      EXPECT_EQ(D3DXVECTOR3(v[i].nx, v[i].ny, v[i].nz), faces[k].normal);
      EXPECT_EQ(v[i].colour, 0xffffffffu);
      // On a picture 512 texels wide, 0.0025 lies 1.28 texels inside the edge, more than the half
      // texel bilinear filtering needs to stay clear of the opposite side. Comparing floats
      // exactly works because the values are stored as constants.
      EXPECT_TRUE(v[i].u == 0.0025f || v[i].u == 0.9975f) << v[i].u;
      EXPECT_TRUE(v[i].v == 0.0025f || v[i].v == 0.9975f) << v[i].v;
      for (int j = 6 * k; j < 6 * k + 6; ++j) {
        // The two triangles of a face repeat the corners on their shared diagonal; if the copies
        // had different coordinates, the picture would break along it.
        if (v[i].x == v[j].x && v[i].y == v[j].y && v[i].z == v[j].z) {
          EXPECT_EQ(v[i].u, v[j].u);
          EXPECT_EQ(v[i].v, v[j].v);
        }
      }
    }
    for (int t = 0; t < 2; ++t) {
      // Triangle t of face k starts at 6k + 3t, so the second triangle of face 2 starts at vertex
      // 15.
      const LitVertex* tri = &v[6 * k + 3 * t];
      const D3DXVECTOR3 a(tri[0].x, tri[0].y, tri[0].z), b(tri[1].x, tri[1].y, tri[1].z), c(tri[2].x, tri[2].y, tri[2].z);
      // Left-handed: a triangle that runs clockwise seen from the centre has its cross product
      // pointing back at the centre.
      const D3DXVECTOR3 n = Vec3Cross(Vec3Add(b, Vec3Scale(-1, a)), Vec3Add(c, Vec3Scale(-1, a)));
      // The centre is the origin, so -a points from the corner to it. For the face at z = 1000 the
      // cross product lies along z, and the result is positive only if it points towards negative
      // z. A triangle wound the other way would vanish under Direct3D's default culling.
      EXPECT_GT(Vec3Dot(n, Vec3Scale(-1, a)), 0.0f) << "triangle " << t;
    }
  }
}

}  // namespace
