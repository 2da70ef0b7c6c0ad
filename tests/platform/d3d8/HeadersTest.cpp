// The records and constants the system lays out or compares keep their Direct3D 8 values.
#include <d3d8.h>
#include <gtest/gtest.h>

TEST(D3d8Headers, RecordSizesMatchDirect3D8) {
  EXPECT_EQ(sizeof(D3DLIGHT8), 104u);
  EXPECT_EQ(sizeof(D3DMATERIAL8), 68u);
  EXPECT_EQ(sizeof(D3DVIEWPORT8), 24u);
  EXPECT_EQ(sizeof(D3DGAMMARAMP), 1536u);
  EXPECT_EQ(sizeof(D3DSURFACE_DESC), 32u);
  // The closing 4 is tail padding: the 8-byte driver version aligns the record to 8, rounding 1068
  // up to 1072.
  EXPECT_EQ(sizeof(D3DADAPTER_IDENTIFIER8), 1024u + 8 + 16 + 16 + 4 + 4);
}

TEST(D3d8Headers, TokenMacrosBuildTheDocumentedWords) {
  EXPECT_EQ(D3DVS_VERSION(1, 1), 0xFFFE0101u);
  EXPECT_EQ(D3DVSD_STREAM(0), 0x20000000u);
  // Token kind 2 in the top three bits, data type 2 from bit 16, register 3 at the bottom.
  EXPECT_EQ(D3DVSD_REG(3, D3DVSDT_FLOAT3), 0x40020003u);
  EXPECT_EQ(D3DVSD_END(), 0xFFFFFFFFu);
  EXPECT_EQ((DWORD)D3DSHADER_COMMENT(2), 0x0002FFFEu);
  EXPECT_EQ(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0x144);
  EXPECT_EQ((DWORD)D3DFMT_DXT1, 0x31545844u);
}
