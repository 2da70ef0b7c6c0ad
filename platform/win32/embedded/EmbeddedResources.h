// The table of resources embedded in the executable.
//
// `mediatool rc` generates the definition of g_embeddedResources from media/'s resource script;
// programs without resources link NoResources.cpp instead. The table is constant data, so it
// is usable from static constructors. Tests point the layer at tables of their own through
// LayerTesting.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct EmbeddedResource {
  const char* typeName;        // upper-case type name, or null when the type is an id
  uint16_t typeId;             // integer type (RT_BITMAP, ...) when typeName is null
  const char* name;            // upper-case name, or null when the name is an id
  uint16_t nameId;             // integer name when name is null
  const unsigned char* begin;  // first byte of the data
  const unsigned char* end;    // one past the last byte (a NUL follows, which is not counted)
};

struct EmbeddedResourceTable {
  const EmbeddedResource* entries;
  size_t count;
};

}  // namespace platform

extern const platform::EmbeddedResourceTable g_embeddedResources;
