#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster3d/raster3d.h"
#include "platform/display/surface.h"
#include "platform/window/window.h"

struct Engine;

namespace mo4D {

inline constexpr int kFlatSlots = 4096;
// Vertex-format words of a flat slot: free, a screen quad, and the camera's reserved slot 0.
inline constexpr int32_t kFormatFree = 0;
inline constexpr int32_t kFormatQuad = 0x1C4;
inline constexpr int32_t kFormatCamera = 0x10000;

// 4 x 4 floats in row order.
using Matrix = std::array<float, 16>;
inline constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One 3D flat: a screen quad with its own vertex buffer and index array, its texture image,
// and the per-corner colours and texture coordinates its setters keep. Vertex i of a quad
// holds the corner bottom-left (0), top-left (1), bottom-right (2) or top-right (3).
struct Flat {
  int32_t format = kFormatFree;
  bool hasBuffer = false;
  std::vector<platform::Vertex3D> vertices;  // the vertex buffer
  platform::Vertex3D* locked = nullptr;      // the buffer's memory while it is locked
  std::vector<uint16_t> indices;
  int32_t vertexCount = 0;
  int32_t indexCount = 0;
  Matrix world = kIdentity;
  Matrix base = kIdentity;
  std::array<float, 6> spare{};
  float scaleX = 1, scaleY = 1, scaleZ = 1;
  int32_t image = -1;
  // Diffuse, ambient, specular and emissive colours (four each) and the power.
  std::array<float, 17> material{};
  int32_t lock = -1;  // nested lock depth; -1 unlocked
  std::array<int32_t, 3> spareIds{-1, -1, -1};
  std::array<int32_t, 9> spareWords{};
  float x = 0, y = 0, w = 0, h = 0;
  std::array<float, 4> red{}, green{}, blue{}, alpha{};
  std::array<float, 4> u{}, v{};

  // A new untextured white quad; its slot, 0 when every slot is taken.
  static int Create(Engine& e);
  // A new quad textured with the image object; its slot, 0 on failure.
  static int Load(Engine& e, int image);
  // Frees the flat's buffers and resets the slot (flat 0, the camera, only its fields).
  static void Release(Engine& e, int flat);
};

// The 3D layer's state: the device (our software rasterizer over the back buffer), its
// capabilities, render states, transforms and the table of flats.
struct State {
  // The device exists (Init got as far as making it).
  bool Ready = false;
  std::unique_ptr<platform::Raster3D> Device3D;
  bool InScene = false;

  uint16_t TextureCaps = 0;   // 1 accepted, 2 hardware rasterizer, 4 hardware transform
  uint16_t TextureShape = 0;  // 1 sides powers of two, 2 square only
  uint32_t TextureMinWidth = 0, TextureMinHeight = 0;
  uint32_t TextureMaxWidth = 0, TextureMaxHeight = 0;
  // Blend modes 2 to 6: the device can blend with the mode's factors.
  std::array<int32_t, 5> BlendModeSupported{};
  std::vector<platform::PixelFormat> TextureFormats;
  int32_t TextureFormatIndex = -1;
  int32_t TextureManageAllowed = 0;
  // The colour key as a texel of the chosen texture format, and the colour it came from.
  uint32_t TextureKeyColor = 0;
  float KeyRed = 0, KeyGreen = 0, KeyBlue = 0;
  uint32_t ClearColor3D = 0xFF000000;
  uint32_t Ambient = 0;
  bool FogEnabled = false;
  platform::Rect Viewport3D;
  // The image object last bound as texture; 0xFFFF none, which forces the next bind.
  int32_t BoundTexture = 0xFFFF;
  int32_t TextureBinds = 0;    // how often a texture was bound (the bind cost)
  int32_t PrimitiveCount = 0;  // running sum of the index counts drawn

  platform::RasterState Render;
  // 1 point, 2 linear: the filters last given to SetTextureFilter.
  int32_t MinFilterState = 2;
  int32_t MagFilterState = 2;
  Matrix Projection = kIdentity;
  Matrix View = kIdentity;

  std::vector<Flat> Flats = std::vector<Flat>(kFlatSlots);
};

}  // namespace mo4D
