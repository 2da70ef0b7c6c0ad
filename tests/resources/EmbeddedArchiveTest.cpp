// The archives embedded in a program: however many streams callers load, the headers of an
// archive are walked once.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MediaArchive.h"

namespace {

TEST(EmbeddedArchives, StreamsOfOneResourceShareOneIndex) {
  MemoryStream first{}, second{};
  LoadMediaArchive(&first, 452);
  LoadMediaArchive(&second, 452);
  ASSERT_NE(first.data, nullptr);
  ASSERT_NE(first.index, nullptr);
  EXPECT_EQ(first.index, second.index);
  for (MemoryStream* stream : {&first, &second}) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(ArchiveExtractFile(&data, &size, "Digits\\digit_0.JPG", stream, "QJ W7K ZV"), 1);
    EXPECT_GT(size, 0u);
    std::free(data);
  }
  MemoryStream other{};
  LoadMediaArchive(&other, 453);
  EXPECT_NE(other.index, first.index);
}

}  // namespace
