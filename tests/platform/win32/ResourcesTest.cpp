// FindResourceA and friends over the program's embedded table.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "LayerTesting.h"

namespace {

// Looks resources up through the Windows calls, first in a small table made here and then in the
// program's own. The fixture installs the test table before each of its tests and takes it out
// afterwards, so EmbeddedMediaTest, which does not use the fixture, sees the built-in resources.
const unsigned char kBlob[] = {1, 2, 3, 4, 5};
const unsigned char kText[] = "hello";
// A type or name is given either as a string or as a number; type 2 is RT_BITMAP. The last pointer
// is one past the data, so kText + 5 leaves out the terminating zero.
const platform::EmbeddedResource kEntries[] = {
    {"MEDIADATA", 0, nullptr, 452, kBlob, kBlob + sizeof kBlob},
    {nullptr, 2, nullptr, 432, kText, kText + 5},
    {"CUSTOMDATA", 0, "NAMED", 0, kText, kText + 5},
};
const platform::EmbeddedResourceTable kTable = {kEntries, 3};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetEmbeddedResourceTableForTesting(&kTable); }
  void TearDown() override { platform::SetEmbeddedResourceTableForTesting(nullptr); }
};

TEST_F(ResourcesTest, FindsByIdWithTypeNameInAnyCase) {
  HMODULE module = GetModuleHandleA(nullptr);
  ASSERT_NE(module, nullptr);
  for (const char* type : {"MediaData", "MEDIADATA", "mediadata"}) {
    SCOPED_TRACE(type);
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(452), type);
    ASSERT_NE(resource, nullptr);
    HGLOBAL loaded = LoadResource(module, resource);
    EXPECT_EQ(SizeofResource(module, resource), 5u);
    EXPECT_EQ(std::memcmp(LockResource(loaded), kBlob, 5), 0);
  }
}

TEST_F(ResourcesTest, StandardTypesNamesAndMisses) {
  HMODULE module = GetModuleHandleA(nullptr);
  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(432), RT_BITMAP), nullptr);
  // A string of "#" and decimal digits means the same as the number.
  EXPECT_NE(FindResourceA(module, "#432", RT_BITMAP), nullptr);
  EXPECT_NE(FindResourceA(module, "named", "CustomData"), nullptr);
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(453), "MediaData"), nullptr);
  // Id 452 exists, but under another type: type and id must match together.
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(452), "CustomData"), nullptr);
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(432), RT_ICON), nullptr);
  EXPECT_EQ(SizeofResource(module, nullptr), 0u);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST(EmbeddedMediaTest, TextResourcesAreBuiltIn) {
  HMODULE module = GetModuleHandleA(nullptr);
  for (int id : {487, 499}) {
    SCOPED_TRACE(id);
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), "CustomData");
    ASSERT_NE(resource, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    // The build puts a NUL after every resource, so a text can be read as a C string.
    EXPECT_EQ(std::strlen(text), SizeofResource(module, resource));
  }
}

}  // namespace
