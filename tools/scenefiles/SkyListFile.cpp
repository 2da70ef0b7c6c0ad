#include "SkyListFile.h"

#include "ByteIo.h"

namespace scenefiles {

std::vector<uint8_t> WriteSkyList(const std::vector<SkyFaces>& skies) {
  ByteWriter out;
  out.I32(int32_t(skies.size()));
  for (const SkyFaces& faces : skies)
    for (const std::string& name : faces) out.CString(name);
  return out.Take();
}

bool ReadSkyList(const std::vector<uint8_t>& bytes, std::vector<SkyFaces>* skies, std::string* error) {
  ByteReader in(bytes);
  skies->clear();
  const int32_t count = in.I32();
  // A sky takes at least six bytes, so a count beyond that is broken data, not a big list.
  if (in.Ok() && (count < 0 || uint64_t(count) * 6 > in.Remaining())) in.Fail("sky count " + std::to_string(count));
  for (int32_t i = 0; in.Ok() && i < count; ++i) {
    SkyFaces faces;
    for (std::string& name : faces) name = in.CString(kMaxSkyNameLength);
    skies->push_back(faces);
  }
  in.ExpectEnd();
  if (!in.Ok()) *error = "SkyBox.esb: " + in.Error();
  return in.Ok();
}

}  // namespace scenefiles
