// The terrain: a regular grid of W x H points from "Data/Land.eld", each with a world position
// and one texture layer, meshed into an opaque and an alpha-blended triangle list per layer.
//
// Grid: point (c, r) at index r * W + c; columns run along +x, rows along -z. The nominal place
// of column c is x = -extentX / 2 + c * cellX and of row r z = extentZ / 2 - r * cellZ (row 0
// is the +z edge); the points' own positions come from the file and may stray from it.
//
// Layers: at most kMaxLayers, layer 0 always the black layer "Black.bmp"; the file names the
// others, bare file names looked up under "Texture/Terra/" of media archive 453.
//
// The scene application owns the one terrain (its member `land`): the scene loading calls Load
// and then LoadLayerTextures; the drawing calls Render twice a frame; the grass asks GetHeight.
// The point, selection and brush tables are owned by the object. The vertex buffers are
// released by InvalidateDeviceObjects or by a later successful Load, never by the destructor
// (they go with the process). The layer textures belong to g_textureManager.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>
#include <d3d8.h>

#include "Model.h"
#include "TextureSlot.h"
#include "VertexTypes.h"

class ByteReader;

struct LandLayer {
  static constexpr int kNameSize = 128;  // a name holds at most 127 characters
  char name[kNameSize] = {};             // bare texture file name, NUL-terminated
  TextureSlot texture;                   // id -1 until LoadLayerTextures finds the image
};

struct LandPoint {
  int32_t layer = 0;       // index into Land::layers
  D3DXVECTOR3 position{};  // world units
  BYTE brightness = 255;   // red, green and blue of the point's vertex colour
  DWORD markerColour = 0;  // ARGB of the editor marker at this point
};

// The two triangle lists of one layer. Counts and capacities are in triangles (three
// LitVertex records each, from the start of the buffer); a null buffer holds nothing.
struct LayerBuffers {
  int32_t opaqueTriangles = 0;
  IDirect3DVertexBuffer8* opaqueBuffer = nullptr;
  int32_t blendedTriangles = 0;
  IDirect3DVertexBuffer8* blendedBuffer = nullptr;
  int32_t opaqueCapacity = 0;
  int32_t blendedCapacity = 0;
};

struct LandSelection {
  int32_t column = 0;
  int32_t row = 0;
  int32_t flag = 0;  // 1: the point takes currentLayer when painting
  float weight = 0;
};

struct LandBrushCell {
  int32_t flag = 0;
  float weight = 0;
};

// A square editor brush of size x size grid points; cell (i, j) at index i + j * size.
struct LandBrush {
  int32_t size = 0;
  int32_t halfSize = 0;  // trunc(size * 0.5)
  std::vector<LandBrushCell> cells;
};

class Land {
 public:
  static constexpr int kMaxLayers = 50;  // layer 0 included
  static constexpr int kMaxBrushes = 256;
  static constexpr int kMaxBrushSize = 256;  // side in grid points
  static constexpr DWORD kBufferUsage = D3DUSAGE_WRITEONLY;

  // The four triangle kinds of a cell: A and B split it along the main diagonal (c, r) to
  // (c + 1, r + 1), C and D along the cross diagonal (c, r + 1) to (c + 1, r).
  enum TriangleKind { kKindA, kKindB, kKindC, kKindD };

  Land();
  // One terrain owns its buffers: copies would release them twice.
  Land(const Land&) = delete;
  Land& operator=(const Land&) = delete;

  // --- File and device objects (Land.cpp, Land_load.cpp) ---------------------------------
  // Loads the terrain from `buffer` (the whole file, `size` bytes, malloc'ed; taken over and
  // freed here in every case) or, when buffer is null, from the file `path`. A file that
  // breaks a limit of the format (see Land_load.cpp) changes nothing: the terrain stays as it
  // was, empty in the scene. On success the vertex buffers are made and the mesh built; when a
  // buffer cannot be made the terrain is left empty (no layers, no grid).
  void Load(IDirect3DDevice8* device, const char* path, uint8_t* buffer, uint32_t size);
  // Load's first half: checks the file's `size` bytes at `data` (which stay the caller's) and,
  // when every limit holds, replaces the layers and the grid, releasing the old buffers. It
  // makes no buffers. False, nothing changed, for a file that breaks a limit.
  bool LoadGrid(const uint8_t* data, size_t size);
  // Writes the terrain in the format Load reads. False, writing nothing, for a terrain without
  // a grid; false when the file cannot be written completely.
  bool Save(const char* path) const;
  // The texture of every layer in use from "Texture/Terra/" + its name in archive 453; a layer
  // whose image is missing keeps no texture and draws untextured.
  void LoadLayerTextures();
  // The editor brushes from a text file (see Land_load.cpp). A file that does not read whole
  // leaves the brushes as they were.
  void LoadBrushesText(const char* path);

  // Device-object hooks (nothing in the scene calls them; the buffers are managed and survive
  // a reset). Init makes the buffers and builds the mesh; Invalidate releases the buffers; all
  // three pass on to the marker.
  void InitDeviceObjects(IDirect3DDevice8* device);
  void InvalidateDeviceObjects();
  void RestoreDeviceObjects();

  // --- Mesh (Land_mesh.cpp) ---------------------------------------------------------------
  // Fills the layer buffers from the grid: two triangles per cell along a checkerboard of
  // diagonals; a triangle with corners of one layer goes to that layer's opaque list, a mixed
  // one to a black base in layer 0's opaque list plus alpha-weighted copies in the blended
  // lists. Never writes past a buffer's capacity; a blended list that an edit left too small
  // is made again at the size it now needs first.
  void BuildMesh();
  // Triangles each layer's opaque and blended list receive from the current grid.
  void CountLayerTriangles(std::vector<int32_t>* opaque, std::vector<int32_t>* blended) const;
  // The three vertices of one triangle of cell (c, r) into out[0..2], with the alphas in
  // vertex order. The Uv twins take the texture coordinates instead (u = uA at column c, uB at
  // c + 1; v = vA at row r, vB at r + 1) and full alpha.
  void EmitTriangleA(LitVertex* out, int c, int r, BYTE alpha0, BYTE alpha1, BYTE alpha2) const;
  void EmitTriangleB(LitVertex* out, int c, int r, BYTE alpha0, BYTE alpha1, BYTE alpha2) const;
  void EmitTriangleC(LitVertex* out, int c, int r, BYTE alpha0, BYTE alpha1, BYTE alpha2) const;
  void EmitTriangleD(LitVertex* out, int c, int r, BYTE alpha0, BYTE alpha1, BYTE alpha2) const;
  void EmitTriangleUvA(LitVertex* out, int c, int r, float uA, float vA, float uB, float vB) const;
  void EmitTriangleUvB(LitVertex* out, int c, int r, float uA, float vA, float uB, float vB) const;
  void EmitTriangleUvC(LitVertex* out, int c, int r, float uA, float vA, float uB, float vB) const;
  void EmitTriangleUvD(LitVertex* out, int c, int r, float uA, float vA, float uB, float vB) const;
  // The unit normal at point (c, r) from its up to four neighbour pairs; (0, 1, 0) where they
  // span no plane.
  void ComputeVertexNormal(int c, int r, float* nx, float* ny, float* nz) const;
  // The diagonal the mesh splits cell (c, r) along: kKindC (cross) or kKindA (main).
  TriangleKind FirstKindOfCell(int c, int r) const;

  // --- Drawing and height (Land_draw.cpp, Land_height.cpp) ------------------------------
  // Draws the opaque lists, then the blended lists under the caller's blend factors (source
  // alpha, destination one). Leaves z test and z writes on, alpha blending off, the vertex
  // format 0x152 and the last layer texture on stage 0. With showEditorMarkers, then the
  // marker, with its axes, at every selected point (light 0 off meanwhile, the ambient colour
  // left at the last point's marker colour).
  void Render(IDirect3DDevice8* device);
  // Writes into *y the height of the terrain surface at (x, z), raised by 0.075 x (lift + 1):
  // the triangle of the mesh that holds (x, z) in the x-z plane, or, beyond the grid, the plane
  // of the nearest edge cell's triangle extended. Leaves *y alone while there is no grid.
  void GetHeight(float x, float* y, float z, int lift) const;

  // --- Editing (Land_edit.cpp; nothing in the scene calls these) ----------------------
  // They change points, layers and the selection; none rebuilds the mesh, so BuildMesh must
  // run before a change shows. Selection items outside the grid are passed over. None makes
  // layer 0 (black) the current layer.
  //
  // Adds (dx, dy, dz) to the position of every selected point, whatever its flag and weight.
  void MoveSelection(float dx, float dy, float dz);
  // The selected points whose flag is 1 take currentLayer; nothing with one layer.
  void PaintSelection();
  // currentLayer - 1 or + 1, wrapping within 1 .. layerCount - 1; nothing with one layer.
  void PreviousLayer();
  void NextLayer();
  // Removes layer currentLayer: the layers above move down one place (the vacated last record
  // is cleared, the removed layer's buffers released); points of a layer at or above it drop
  // by one, and points that reach layer 0 take layer 1 (layer 0 when no named layer is left);
  // currentLayer then steps down, staying within 1 .. layerCount - 1 (1 when none is left).
  void DeleteLayer();
  // Keeps the first `keep` selection items (at most those in use) and appends each point not
  // yet selected whose 4-pixel-wide screen box, under the device's world x view x projection,
  // lies wholly inside the rectangle (pixels of the viewport, from its top-left corner).
  void SelectVerticesInRect(IDirect3DDevice8* device, int keep, float left, float top, float right, float bottom);
  // Selects the cell under the mouse (mx, my: fractions of the viewport from its top-left
  // corner): the nearest cell in front of the camera that the ray through the mouse hits
  // becomes the single selected item (its (c, r) corner), and the current brush is stamped
  // there. When no cell is hit, the points of the last column and row whose screen box holds
  // the mouse are selected instead, without the brush.
  void PickVertex(IDirect3DDevice8* device, float mx, float my);
  // Replaces the selection by the current brush's pattern centred on the first selected item,
  // clipped to the grid. Without a valid current brush the selection stays as it is.
  void ApplyBrush();
  // Raises both ends of the segment by the largest amount the terrain rises above it at the
  // grid columns it crosses (at the grid rows for a segment running along z).
  void LiftSegmentAboveTerrain(float x0, float* y0, float z0, float x1, float* y1, float z1) const;

  const LandPoint& Point(int c, int r) const { return points[static_cast<size_t>(r) * width + c]; }

  // --- Members ---------------------------------------------------------------------------
  BYTE forceOneDiagonal = 0;  // non-zero: every cell splits along the cross diagonal
  int32_t currentLayer = 0;   // the layer the editing operations paint with
  int32_t tilePeriod = 0;     // cells over which a layer texture repeats once (3 once loaded)
  int32_t layerCount = 0;     // layers in use, layer 0 included
  LandLayer layers[kMaxLayers];
  int32_t width = 0;   // W, points along x
  int32_t height = 0;  // H, points along z
  LayerBuffers layerBuffers[kMaxLayers];
  std::vector<LandPoint> points;  // W x H
  float extentX = 0, cellX = 0;   // world units; cellX = extentX / (W - 1)
  float extentZ = 0, cellZ = 0;   // cellZ = extentZ / (H - 1)
  // Draw the marker at the selected points after the terrain; the scene clears it and never
  // sets it.
  BYTE showEditorMarkers = 0;
  Model marker;  // the editor's marker; no model file is loaded into it in the scene
  int32_t selectionCount = 0;
  std::vector<LandSelection> selection;  // capacity W x H
  int32_t brushCount = 0;
  std::vector<LandBrush> brushes;
  int32_t currentBrush = 0;

 private:
  bool TakeGrid(ByteReader* in);
  void CreateLayerBuffers(IDirect3DDevice8* device);
  void ReleaseLayerBuffers();
  void Clear();
  void RenderEditorMarkers(IDirect3DDevice8* device);
  bool Selected(int c, int r) const;
  // normals: every point's normal, index r * W + c, or null to compute each corner's.
  void EmitTriangle(TriangleKind kind, LitVertex* out, int c, int r, const BYTE alpha[3],
                    const D3DXVECTOR3* normals) const;
  void EmitTriangleUv(TriangleKind kind, LitVertex* out, int c, int r, float uA, float vA, float uB, float vB) const;
  LitVertex CornerVertex(int c, int r, DWORD colour, float u, float v, const D3DXVECTOR3* normals) const;
  // Before a mesh build: blended lists too small for what the grid now sends them (after an
  // edit) are made again at the size needed, on the terrain's device.
  void GrowBlendedLists();
  // Selection items in use (selectionCount within the table) and the point of one of them,
  // null when it lies outside the grid.
  int32_t SelectionInUse() const;
  LandPoint* SelectedPoint(int item);
  bool TriangleHeight(TriangleKind kind, int c, int r, double x, double z, bool inside, double* y) const;
  bool HeightNear(int c, int r, double x, double z, double* y) const;
};

// The ray-triangle test of the terrain picking: the two-sided test of IntersectRayTriangle
// (MathUtils.h); t is the hit's distance in units of the direction's length.
bool RayHitsTriangle(D3DXVECTOR3 origin, D3DXVECTOR3 direction, D3DXVECTOR3 A, D3DXVECTOR3 B, D3DXVECTOR3 C,
                     float* t);
