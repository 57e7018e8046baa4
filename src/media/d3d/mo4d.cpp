/*
 * Brings up the 3D device over the back buffer and keeps its drawing settings in e.d3d. Init picks
 * a device and a texture format, hands the texture limits to the image layer, then runs the
 * setters below for the starting state; the setters store values and draw nothing. BeginScene and
 * EndScene bracket a frame through the InScene flag, and BeginScene refuses until Init has
 * succeeded. Slot 0 of the flats is the camera, whose matrix SetView turns into the view.
 */
#include "media/d3d/mo4d.h"

#include <cmath>

#include "common/numeric.h"
#include "engine.h"
#include "media/error_box.h"

namespace mo4D {

namespace {

// The devices the platform offers: our rasterizer, a software device, whenever the display
// has a 3D path at all.
struct DeviceInfo {
  bool hardwareRaster = false;
  bool hardwareTransform = false;
  bool powerOfTwo = false;
  bool squareOnly = false;
  uint32_t minW = 1, minH = 1, maxW = 4096, maxH = 4096;
  bool blends[5] = {true, true, true, true, true};
};

std::vector<DeviceInfo> OfferedDevices(Engine& e) {
  if (!e.platform.display->Has3D()) return {};
  return {DeviceInfo{}};
}

// The texture formats the rasterizer reads, in the order it offers them.
const platform::PixelFormat kOfferedFormats[] = {
    platform::PixelFormat::Argb8888, platform::PixelFormat::Argb1555,
    platform::PixelFormat::Argb4444, platform::PixelFormat::Rgb565,
    platform::PixelFormat::Xrgb8888};

// Takes the first device of the wanted kind. The caps are zeroed for each device looked at, so a
// rejected one leaves nothing behind. The software device offered above gives TextureCaps 1 and
// TextureShape 0.
bool AcceptDevice(State& d, const std::vector<DeviceInfo>& devices, bool hardware) {
  for (const DeviceInfo& dev : devices) {
    d.TextureCaps = 0;
    d.TextureShape = 0;
    if (dev.hardwareRaster != hardware) continue;
    d.TextureCaps = uint16_t(1 | (dev.hardwareRaster ? 2 : 0) |
                             (dev.hardwareRaster && dev.hardwareTransform ? 4 : 0));
    d.TextureShape = uint16_t((dev.powerOfTwo ? 1 : 0) | (dev.squareOnly ? 2 : 0));
    d.TextureMinWidth = dev.minW;
    d.TextureMinHeight = dev.minH;
    d.TextureMaxWidth = dev.maxW;
    d.TextureMaxHeight = dev.maxH;
    for (int i = 0; i < 5; ++i) d.BlendModeSupported[size_t(i)] = dev.blends[i] ? 1 : 0;
    return true;
  }
  return false;
}

// The image layer rounds and converts textures by the device's rules.
void PublishTextureRules(Engine& e) {
  const State& d = e.d3d;
  moDraw::TextureSettings& t = e.draw.Texture;
  t.TextureCaps = d.TextureCaps;
  // The image layer keeps the shape bits one place higher.
  t.TextureShape = int32_t(d.TextureShape) << 1;
  t.TextureMinWidth = int32_t(d.TextureMinWidth);
  t.TextureMinHeight = int32_t(d.TextureMinHeight);
  t.TextureMaxWidth = int32_t(d.TextureMaxWidth);
  t.TextureMaxHeight = int32_t(d.TextureMaxHeight);
  t.HasTextureFormat = d.TextureFormatIndex >= 0;
  if (t.HasTextureFormat) t.TextureFormat = d.TextureFormats[size_t(d.TextureFormatIndex)];
}

// Scales 0..1 to a byte and drops the fraction, so 0.5 gives 127. The mask wraps rather than
// clamps: 2.0 gives 510, which becomes 254.
uint32_t Channel(float c) { return uint32_t(TruncToInt(double(c) * 255.0)) & 0xFF; }

bool ValidFlat(int flat) { return flat >= 0 && flat < kFlatSlots; }

}  // namespace

// The list order decides within a pass. With the formats offered above, depth 16 takes Argb1555
// (index 1) in pass 1, while depth 24 matches nothing until pass 3 and takes Argb8888 (index 0).
int32_t ChooseTextureFormat(const std::vector<platform::PixelFormat>& formats, int depth) {
  for (int pass = 1; pass <= 3; ++pass)
    for (size_t i = 0; i < formats.size(); ++i) {
      platform::PixelMasks m = platform::MasksOf(formats[i]);
      if (!m.alpha) continue;
      if (pass == 1 && (m.alpha == 0xF000 || m.bitsPerPixel != depth)) continue;
      if (pass == 2 && m.bitsPerPixel != depth) continue;
      return int32_t(i);
    }
  return -1;
}

int Init(Engine& e) {
  State& d = e.d3d;
  moDraw::State& draw = e.draw;
  // Dropped first, so that any early return below leaves BeginScene refusing.
  d.Ready = false;
  d.Device3D.reset();
  if (!draw.DirectDraw || !draw.BackBuffer) {
    ShowError(e, "mo4D::Init", "Direct3D IMが取得できません");
    return 0;
  }
  std::vector<DeviceInfo> devices = OfferedDevices(e);
  if (!AcceptDevice(d, devices, true) && !AcceptDevice(d, devices, false)) {
    ShowError(e, "mo4D::Init", "Direct3D IMが見つかりません");
    return 0;
  }
  // The depth buffer matches the back buffer; its size is computed in 64 bits.
  int64_t w = draw.BackSurfaceWidth, h = draw.BackSurfaceHeight;
  // The cap is 2^26 pixels, so 8192 x 8192 just passes. Rejecting zero also protects the division
  // by w for the aspect below.
  if (w <= 0 || h <= 0 || w * h > (int64_t(1) << 26)) {
    ShowError(e, "mo4D::Init", "Z Bufferが生成できません");
    return 0;
  }
  d.Device3D = std::make_unique<platform::Raster3D>(int(w), int(h));
  d.Ready = true;

  d.TextureFormats.assign(std::begin(kOfferedFormats), std::end(kOfferedFormats));
  d.TextureFormatIndex =
      ChooseTextureFormat(d.TextureFormats, draw.BackBuffer->Masks().bitsPerPixel);
  // Copies the device limits and the chosen format, so both must be settled before this call.
  PublishTextureRules(e);

  for (int i = 0; i < kFlatSlots; ++i) Flat::Release(e, i);
  d.Flats[0].format = kFormatCamera;

  SetViewport(e, 0, 0, int(w), int(h));
  // 1.0471976 is 60 degrees in radians; the aspect is height over width, 0.75 at 640 x 480.
  SetProjection(e, 1.0f, 1000.0f, float(h) / float(w), 1.0471976f);
  // SetView takes its matrix from slot 0 and resets it, so the camera's scale has to be composed
  // in first.
  ComposeWorldMatrix(e, 0);
  SetView(e);
  DisableFog(e);

  platform::RasterState& r = d.Render;
  r.zTest = true;
  r.specular = true;
  SetShadeMode(e, 1);
  SetAlphaOp(e, 2);
  r.perspective = true;
  r.minFilter = r.magFilter = platform::TextureFilter::Linear;
  d.MinFilterState = d.MagFilterState = 2;
  r.alphaBlend = false;

  d.TextureManageAllowed = 1;
  draw.Texture.TextureManageAllowed = 1;
  SetClearColor(e, 0, 0, 0);
  SetAmbient(e, 0.5f, 0.5f, 0.5f);
  return 1;
}

void Release(Engine& e) {
  State& d = e.d3d;
  for (int i = 1; i < kFlatSlots; ++i)
    if (d.Flats[size_t(i)].format != kFormatFree) Flat::Release(e, i);
  d.Device3D.reset();
  d.Ready = false;
  d.InScene = false;
}

bool BeginScene(Engine& e) {
  State& d = e.d3d;
  platform::Surface* target = e.draw.BackBuffer.get();
  // A scene already open counts as a refusal, so each successful call needs an EndScene before the
  // next.
  if (!d.Ready || !d.Device3D || !target || target->IsLost() || d.InScene) return false;
  d.InScene = true;
  return true;
}

void EndScene(Engine& e) { e.d3d.InScene = false; }

void Clear(Engine& e) {
  State& d = e.d3d;
  platform::Surface* target = e.draw.BackBuffer.get();
  if (!d.Device3D || !target || target->IsLost()) return;
  d.Device3D->Clear(*target, d.Viewport3D, d.ClearColor3D, 1.0f);
}

void SetClearColor(Engine& e, float red, float green, float blue) {
  e.d3d.ClearColor3D = 0xFF000000u | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
}

void SetViewport(Engine& e, int left, int top, int right, int bottom) {
  e.d3d.Viewport3D = {left, top, right, bottom};
  e.d3d.Render.viewport = e.d3d.Viewport3D;
}

// Depth runs from 0 at nearZ to 1 at farZ after division by w. With 1 and 1000, q is about 1.001,
// so z = 1000 gives 999 x 1.001 / 1000 = 1. The two distances must differ and fieldOfView must not
// be 0, or a divisor becomes zero.
void SetProjection(Engine& e, float nearZ, float farZ, float aspect, float fieldOfView) {
  double c = std::cos(double(fieldOfView) / 2) / std::sin(double(fieldOfView) / 2);
  double q = double(farZ) / (double(farZ) - double(nearZ));
  Matrix m{};
  m[0] = float(aspect * c);
  m[5] = float(c);
  m[10] = float(q);
  m[11] = 1;
  m[14] = float(-double(nearZ) * q);
  e.d3d.Projection = m;
}

void SetView(Engine& e) {
  Flat& camera = e.d3d.Flats[0];
  // The matrix is moved, not just read: a second call without building the camera again yields an
  // identity view.
  e.d3d.View = camera.world;
  camera.world = kIdentity;
}

void ComposeWorldMatrix(Engine& e, int flat) {
  if (!ValidFlat(flat)) return;
  Flat& f = e.d3d.Flats[size_t(flat)];
  Matrix scale = kIdentity;
  scale[0] = f.scaleX;
  scale[5] = f.scaleY;
  scale[10] = f.scaleZ;
  // Multiplies into the matrix already there, so repeated calls accumulate: a scale of 2 applied
  // twice gives 4. ResetWorldMatrix starts over.
  MatrixMultiply(f.world, f.world, scale);
}

void ResetWorldMatrix(Engine& e, int flat) {
  if (ValidFlat(flat)) e.d3d.Flats[size_t(flat)].world = kIdentity;
}

void SetAmbient(Engine& e, float red, float green, float blue) {
  e.d3d.Ambient = 0xFF000000u | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
}

void SetTextureFilter(Engine& e, int min, int mag) {
  State& d = e.d3d;
  auto filter = [](int v) {
    return v == 1 ? platform::TextureFilter::Point : platform::TextureFilter::Linear;
  };
  if (min == 1 || min == 2) {
    d.Render.minFilter = filter(min);
    d.MinFilterState = min;
  }
  // Resolved after the minification; if min was neither 1 nor 2, the copy fails the next test too
  // and both filters stay.
  if (mag == -1) mag = min;
  if (mag == 1 || mag == 2) {
    d.Render.magFilter = filter(mag);
    d.MagFilterState = mag;
  }
}

void DisableFog(Engine& e) { e.d3d.FogEnabled = false; }

void SetShadeMode(Engine& e, int mode) {
  platform::RasterState& r = e.d3d.Render;
  switch (mode) {
    case 1:
      r.gouraud = true;
      r.fill = platform::FillMode::Solid;
      break;
    case 2:
      r.gouraud = false;
      r.fill = platform::FillMode::Solid;
      break;
    case 3:
      r.gouraud = false;
      r.fill = platform::FillMode::Wireframe;
      break;
    case 4:
      r.gouraud = false;
      r.fill = platform::FillMode::Points;
      break;
    default:
      break;
  }
}

void SetBlendMode(Engine& e, int mode) {
  using platform::BlendFactor;
  State& d = e.d3d;
  platform::RasterState& r = d.Render;
  struct Factors {
    BlendFactor src, dst;
  };
  // Indexed by mode - 2. In mode 4 the source adds nothing and the picture keeps 1 - alpha of
  // itself: alpha 0.25 turns a channel of 200 into 150. In mode 5 a white source turns 200 into
  // 55.
  static const Factors kModes[5] = {
      {BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha},
      {BlendFactor::SrcAlpha, BlendFactor::One},
      {BlendFactor::Zero, BlendFactor::InvSrcAlpha},
      {BlendFactor::InvDestColor, BlendFactor::Zero},
      {BlendFactor::DestColor, BlendFactor::SrcAlpha},
  };
  if (mode == 1) {
    r.alphaBlend = false;
  } else if (mode >= 2 && mode <= 6) {
    // The factors are set either way; an unsupported mode then draws opaque.
    r.srcBlend = kModes[mode - 2].src;
    r.dstBlend = kModes[mode - 2].dst;
    r.alphaBlend = d.BlendModeSupported[size_t(mode - 2)] != 0;
  }
}

void SetAlphaBlendOff(Engine& e) { e.d3d.Render.alphaBlend = false; }

void SetAlphaOp(Engine& e, int mode) { e.d3d.Render.textureAlphaOnly = mode == 1; }

void MatrixMultiply(Matrix& out, const Matrix& a, const Matrix& b) {
  // Built aside because ComposeWorldMatrix passes one matrix as both out and a, and writing in
  // place would spoil elements still to be read.
  Matrix t{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[size_t(i * 4 + k)] * b[size_t(k * 4 + j)];
      t[size_t(i * 4 + j)] = s;
    }
  out = t;
}

}  // namespace mo4D
