/*
 * Checks a manager that keeps vertex and index buffers in fixed tables and names them by their
 * position. The fixture gives each test a new manager, initialised with a fake device that records
 * buffer lengths, contents and bindings. Tests call the manager, then compare its public tables
 * with those records. Init has to come first, because the manager creates nothing without a
 * device, as the last test shows outside the fixture. Buffers left in the tables are released by
 * the fixture, not by the manager.
 */
#include <gtest/gtest.h>

#include <memory>

#include "BufferManager.h"
#include "FakeDevice.h"
#include "QuadCheck.h"
#include "VertexTypes.h"

namespace {

using fenmarrow_test::FakeDevice;

class BufferManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { manager->Init(&device, nullptr); }
  // The manager keeps its buffers for the life of the process; a test hands back its own.
  void TearDown() override {
    // Both limits and the null check matter: a test may raise the count over entries that were
    // never created, and a failed creation leaves an entry without a buffer.
    for (int i = 0; i < manager->vbCount && i < BufferManager::kMaxBuffers; ++i)
      if (manager->vertexBuffers[i].buffer != nullptr) manager->vertexBuffers[i].buffer->Release();
    for (int i = 0; i < manager->ibCount && i < BufferManager::kMaxBuffers; ++i)
      if (manager->indexBuffers[i].buffer != nullptr) manager->indexBuffers[i].buffer->Release();
  }

  // Starting from kNoBuffer asks for a new entry. The result is whatever the manager writes back,
  // which is kNoBuffer again when it refuses.
  BufferId NewVertexBuffer(DWORD fvf, UINT count) {
    BufferId id = kNoBuffer;
    manager->CreateVertexBuffer(&id, fvf, count);
    return id;
  }

  FakeDevice device;
  std::unique_ptr<BufferManager> manager = std::make_unique<BufferManager>();
};

TEST_F(BufferManagerTest, VertexBufferIdsAreNewOrKept) {
  BufferId first = kNoBuffer;
  manager->CreateVertexBuffer(&first, kLitVertexFvf, 10);
  EXPECT_EQ(first, 0);
  IDirect3DVertexBuffer8* old = manager->vertexBuffers[0].buffer;

  manager->CreateVertexBuffer(&first, kLitVertexFvf, 20);  // the same id: a new buffer in place
  EXPECT_EQ(first, 0);
  EXPECT_EQ(manager->vbCount, 1);
  EXPECT_NE(manager->vertexBuffers[0].buffer, old);
  EXPECT_EQ(device.vertexBuffers[0]->refs, 1u) << "the old buffer was released";
  // The stride is 36 bytes, so 10 and 20 vertices take 360 and 720.
  EXPECT_EQ(device.vertexBufferLengths, (std::vector<UINT>{360, 720}));

  EXPECT_EQ(NewVertexBuffer(kLitVertexFvf, 1), 1);
  EXPECT_EQ(NewVertexBuffer(kLitVertexFvf, 1), 2);
  struct Case {
    BufferId given;
    BufferId expected;
  };
  // Ids 0 to 2 exist by now and each case adds one, so the order counts: 7 becomes 3, -5 becomes
  // 4, and 5 equals the count at that point and stays 5.
  const Case cases[] = {{7, 3}, {-5, 4}, {5, 5}};  // an id never handed out gets the next index
  for (const Case& c : cases) {
    BufferId id = c.given;
    manager->CreateVertexBuffer(&id, kScreenVertexFvf, 4);
    EXPECT_EQ(id, c.expected) << "given " << c.given;
  }
}

TEST_F(BufferManagerTest, StrideFromTheVertexFormat) {
  struct Case {
    DWORD fvf;
    int stride;
  };
  // Strides add up from the format's parts. 0x152 is position 12, normal 12, colour 4 and one
  // texture pair 8, together 36. 0x252 has two pairs, which makes 44, and the tangent's 12 bytes
  // bring it to 56.
  const Case cases[] = {
      {0x144, 28}, {0x152, 36}, {0x252, 56},  // the model vertex carries a tangent beyond its format
      {D3DFVF_XYZ | D3DFVF_DIFFUSE, 16}, {D3DFVF_XYZRHW | D3DFVF_TEX2, 32}, {D3DFVF_XYZB2 | D3DFVF_SPECULAR, 24},
  };
  for (const Case& c : cases) {
    const BufferId id = NewVertexBuffer(c.fvf, 100);
    ASSERT_GE(id, 0);
    EXPECT_EQ(manager->vertexBuffers[id].stride, c.stride) << std::hex << c.fvf;
    EXPECT_EQ(device.vertexBufferLengths.back(), static_cast<UINT>(100 * c.stride)) << std::hex << c.fvf;
  }
  // The third case again as a plain number: 100 vertices of 56 bytes.
  EXPECT_EQ(device.vertexBufferLengths[2], 5600u);
}

TEST_F(BufferManagerTest, IndexBuffersAreSixteenBitAndCountUp) {
  for (BufferId expected = 0; expected < 3; ++expected) EXPECT_EQ(manager->CreateIndexBuffer(300), expected);
  // 300 indices of two bytes each.
  EXPECT_EQ(device.indexBufferLengths, (std::vector<UINT>{600, 600, 600}));
}

TEST_F(BufferManagerTest, FullTablesRefuseNewEntries) {
  const BufferId kept = NewVertexBuffer(kLitVertexFvf, 3);
  // Raising the counts fills the tables without creating thousands of buffers; the entries in
  // between stay empty.
  manager->vbCount = BufferManager::kMaxBuffers;
  manager->ibCount = BufferManager::kMaxBuffers;
  const size_t created = device.vertexBufferLengths.size();
  EXPECT_EQ(NewVertexBuffer(kLitVertexFvf, 3), kNoBuffer);
  // The first id past the end. It is refused, and the caller's variable is reset to kNoBuffer
  // rather than left pointing outside the table.
  BufferId beyond = BufferManager::kMaxBuffers;
  manager->CreateVertexBuffer(&beyond, kLitVertexFvf, 3);
  EXPECT_EQ(beyond, kNoBuffer);
  EXPECT_EQ(manager->CreateIndexBuffer(3), kNoBuffer);
  EXPECT_EQ(device.vertexBufferLengths.size(), created) << "nothing created past the table";
  EXPECT_TRUE(device.indexBufferLengths.empty());

  BufferId again = kept;  // an existing entry can still be re-created
  manager->CreateVertexBuffer(&again, kLitVertexFvf, 6);
  EXPECT_EQ(again, kept);
  EXPECT_EQ(manager->vbCount, BufferManager::kMaxBuffers);
}

TEST_F(BufferManagerTest, IdsNeverHandedOutDoNothing) {
  NewVertexBuffer(kLitVertexFvf, 3);
  manager->CreateIndexBuffer(3);
  // One buffer of each kind exists, with id 0, so 1 is the nearest id not handed out. The others
  // cover negative values, the table's end and a value far beyond it.
  for (BufferId id : {kNoBuffer, -7, 1, BufferManager::kMaxBuffers, 1 << 30}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(manager->LockVertexBuffer(id), nullptr);
    EXPECT_EQ(manager->UnlockVertexBuffer(id), D3DERR_INVALIDCALL);
    EXPECT_EQ(manager->LockIndexBuffer(id), nullptr);
    EXPECT_EQ(manager->UnlockIndexBuffer(id), D3DERR_INVALIDCALL);
    EXPECT_EQ(manager->SetIndices(id), D3DERR_INVALIDCALL);
    const WORD data[2] = {1, 2};
    EXPECT_EQ(manager->FillVertexBuffer(id, data, sizeof data), D3DERR_INVALIDCALL);
    EXPECT_EQ(manager->FillIndexBuffer(id, data, sizeof data), D3DERR_INVALIDCALL);
    manager->BindVertexBuffer(0, id);
    manager->FillScreenQuad(id, 0, 0, 1, 1, 0, 0, 0, 1, 1);
  }
  // BindVertexBuffer returns nothing, so only the device's records can show that it set neither
  // format nor stream.
  EXPECT_TRUE(device.vertexShaders.empty());
  EXPECT_TRUE(device.streams.empty());
  EXPECT_TRUE(device.indices.empty());
}

TEST_F(BufferManagerTest, BindSetsFormatThenStream) {
  NewVertexBuffer(kLitVertexFvf, 3);
  // The second buffer, so its id 1 differs from stream 2 and swapped arguments would show.
  const BufferId id = NewVertexBuffer(kModelVertexFvf, 3);
  manager->BindVertexBuffer(2, id);
  EXPECT_EQ(device.vertexShaders, std::vector<DWORD>{kModelVertexFvf});
  ASSERT_EQ(device.streams.size(), 1u);
  EXPECT_EQ(device.streams[0].stream, 2u);
  EXPECT_EQ(device.streams[0].buffer, manager->vertexBuffers[id].buffer);
  EXPECT_EQ(device.streams[0].stride, 56u);

  const BufferId indices = manager->CreateIndexBuffer(6);
  EXPECT_EQ(manager->SetIndices(indices), D3D_OK);
  EXPECT_EQ(device.indices, std::vector<IDirect3DIndexBuffer8*>{manager->indexBuffers[indices].buffer});
}

TEST_F(BufferManagerTest, FillsStayInsideTheBuffer) {
  const BufferId id = NewVertexBuffer(kScreenVertexFvf, 2);  // 56 bytes
  // One byte more than two vertices of 28 bytes. An oversized fill is refused as a whole, not cut
  // to fit.
  std::vector<BYTE> data(57, 0x11);
  EXPECT_EQ(manager->FillVertexBuffer(id, data.data(), 57), D3DERR_INVALIDCALL);
  // 0xcd is what the fake's buffer holds before anything is written.
  EXPECT_EQ(device.vertexBuffers[0]->bytes, std::vector<BYTE>(56, 0xcd)) << "nothing written";
  EXPECT_EQ(manager->FillVertexBuffer(id, data.data(), 56), D3D_OK);
  EXPECT_EQ(device.vertexBuffers[0]->bytes, std::vector<BYTE>(56, 0x11));
  EXPECT_FALSE(device.vertexBuffers[0]->locked);

  const BufferId indices = manager->CreateIndexBuffer(3);
  const WORD values[4] = {1, 2, 3, 4};
  EXPECT_EQ(manager->FillIndexBuffer(indices, values, sizeof values), D3DERR_INVALIDCALL);
  EXPECT_EQ(manager->FillIndexBuffer(indices, values, 6), D3D_OK);
  // Three 16-bit values, low byte first.
  EXPECT_EQ(device.indexBuffers[0]->bytes, (std::vector<BYTE>{1, 0, 2, 0, 3, 0}));

  // A quad needs four vertices; a smaller buffer is left alone.
  manager->FillScreenQuad(id, 0, 0, 1, 1, 0xffffffff, 0, 0, 1, 1);
  EXPECT_EQ(device.vertexBuffers[0]->bytes, std::vector<BYTE>(56, 0x11));
}

TEST_F(BufferManagerTest, FailedCreationLeavesAnEmptyEntry) {
  device.createFails = true;
  const BufferId id = NewVertexBuffer(kLitVertexFvf, 3);
  EXPECT_EQ(id, 0);
  // The entry counts as created although it has no buffer, so created alone does not prove that a
  // buffer can be used.
  EXPECT_EQ(manager->vertexBuffers[id].created, 1);
  EXPECT_EQ(manager->vertexBuffers[id].buffer, nullptr);
  EXPECT_EQ(manager->LockVertexBuffer(id), nullptr);
  // Unlike an id never handed out, this one still reaches the device, with a null stream that
  // replaces whatever was bound before.
  manager->BindVertexBuffer(0, id);
  ASSERT_EQ(device.streams.size(), 1u);
  EXPECT_EQ(device.streams[0].buffer, nullptr) << "draws nothing";
  EXPECT_EQ(manager->CreateIndexBuffer(3), 0);
  EXPECT_EQ(manager->LockIndexBuffer(0), nullptr);
}

TEST_F(BufferManagerTest, ScreenQuadInTheViewportReadAtInit) {
  const BufferId id = NewVertexBuffer(kScreenVertexFvf, 4);
  auto* v = static_cast<ScreenVertex*>(manager->LockVertexBuffer(id));
  for (int i = 0; i < 4; ++i) v[i] = ScreenVertex(D3DXVECTOR3(0, 0, 0.99f), 1.0f, 0, 0, 0);
  manager->UnlockVertexBuffer(id);
  device.viewport = D3DVIEWPORT8{10, 10, 20, 20, 0, 1};  // a later change does not move the quads

  manager->FillScreenQuad(id, 0, 0, 1, 1, 0xff00ff00, 0, 0, 1, 1);
  // Fractions from 0 to 1 are scaled by the 800 x 600 viewport read at Init. The corners come as
  // bottom left, top left, bottom right, top right, so 1, 1 gives 800, 600 in the third vertex.
  managers_test::ExpectQuad(device.vertexBuffers[0]->bytes.data(),
                            {{0, 600, 0, 1}, {0, 0, 0, 0}, {800, 600, 1, 1}, {800, 0, 1, 0}}, 0xff00ff00);
  EXPECT_EQ(device.vertexBuffers[0]->lockSizes.back(), 0u) << "the whole buffer";
}

// Without a device, creation is refused before an id is assigned, so callers see kNoBuffer as they
// do with full tables.
TEST(BufferManagerWithoutDevice, InitWithNullChangesNothing) {
  auto manager = std::make_unique<BufferManager>();
  manager->Init(nullptr, nullptr);
  EXPECT_EQ(manager->device, nullptr);
  BufferId id = kNoBuffer;
  manager->CreateVertexBuffer(&id, kLitVertexFvf, 3);
  EXPECT_EQ(id, kNoBuffer);
  EXPECT_EQ(manager->CreateIndexBuffer(3), kNoBuffer);
}

}  // namespace
