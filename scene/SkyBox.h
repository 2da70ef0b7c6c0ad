// The sky: a large textured box centred on the camera, so that its six pictures always surround
// the viewer and never come closer.
//
// The box is one 36-vertex buffer in the buffer table (six faces of two triangles, wound to face
// the inside). The pictures come in sets of six, one set per sky, listed in "Data/SkyBox.esb" of
// media archive 453; the scene draws sky 0 first in its normal and in its mirrored pass.
//
// Calling order: CreateVertexBuffer, Load, LoadTextures once while loading; then Render every
// frame. The buffer and the textures live in the managed pool (they survive a device reset)
// and stay until exit.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>
#include <d3d8.h>

#include "TextureSlot.h"
#include "VertexTypes.h"

constexpr int kSkyFaceCount = 6;
constexpr int kSkyVertexCount = 36;  // six vertices per face, face k from vertex 6k

// One sky: a texture per face of the box, each named after the face's side. The members are
// declared in this order; the file, the buffer and the drawing go by face number (Face).
struct SkyFaceSet {
  TextureSlot negY;  // y = -750, face 5 (the bottom)
  TextureSlot posY;  // y = +750, face 4 (the top)
  TextureSlot posZ;  // z = +1000, face 0
  TextureSlot negX;  // x = -1000, face 2
  TextureSlot posX;  // x = +1000, face 3
  TextureSlot negZ;  // z = -1000, face 1

  // The member of face k (0..5): posZ, negZ, negX, posX, posY, negY.
  TextureSlot& Face(int k);
  const TextureSlot& Face(int k) const;
};

class SkyBox {
 public:
  SkyBox();

  // Builds the box in the buffer table as boxBuffer. The device is not used: the buffer table
  // holds its own.
  void CreateVertexBuffer(IDirect3DDevice8* device);

  // Reads the binary sky list from `buffer` (size bytes, malloc'ed: taken over and freed here);
  // with a null buffer it reads the whole file `path` itself. A file that cannot be opened
  // changes nothing. A list that breaks the format (see ParseSkyList) leaves no sky at all.
  // Replaces the skies of an earlier call.
  void Load(const char* path, uint8_t* buffer, uint32_t size);
  // The same from the text form of the list. Nothing in the saver calls it.
  void LoadText(const char* path);

  // Loads every face picture of every sky from archive 453, in sky order and face order; a
  // picture missing from the archive leaves its face's texture id at -1 (drawn untextured).
  void LoadTextures(IDirect3DDevice8* device);

  // Draws sky `index` around the camera: the view's translation is cleared for the box and the
  // view is set back, bit for bit, afterwards. An index outside 0..skyCount-1 draws nothing.
  // Sets no render state: lighting, depth, fog and blending are the caller's.
  void Render(IDirect3DDevice8* device, int index);

  // Device hooks of the scene objects; the sky has nothing of its own to make or release.
  void InitDeviceObjects(IDirect3DDevice8* device);
  void InvalidateDeviceObjects();
  void RestoreDeviceObjects();

  // The 36 vertices of the box, around the origin of view space: x and z from -1000 to +1000,
  // y from -750 to +750, colour white, texture coordinates from 0.0025 to 0.9975.
  static void BuildVertices(LitVertex (&vertices)[kSkyVertexCount]);

  // Parses the binary list: an int32 count, then count records of six NUL-terminated names
  // (faces 0 to 5). True with the skies in *skies when every name lies inside the data and is
  // shorter than a TextureSlot's file name; bytes after the last record are ignored. False on a
  // negative count, a short list, a name without its NUL or a name too long; *skies is then
  // left empty.
  static bool ParseSkyList(const uint8_t* data, size_t size, std::vector<SkyFaceSet>* skies);
  // The text form: the count, then six names per sky, all separated by white space. The same
  // limits and outcome.
  static bool ParseSkyListText(const char* text, size_t size, std::vector<SkyFaceSet>* skies);

  BufferId boxBuffer = kNoBuffer;
  int32_t skyCount = 0;  // skies in `skies`
  std::vector<SkyFaceSet> skies;

 private:
  void TakeSkies(bool parsed, std::vector<SkyFaceSet>* parsedSkies);
};
