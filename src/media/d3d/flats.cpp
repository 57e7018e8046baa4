/*
 * Keeps the table of quads, each slot with its own vertices, indices, colours and texture
 * coordinates, and draws them on the back buffer. Colours, texture coordinates and placement are
 * stored in the Flat and then copied into its vertices between LockVertexBuffer and
 * UnlockVertexBuffer; DrawFlat hands those vertices to the rasterizer. A slot has to be claimed
 * through Create or Load first, because the quad setters ignore a flat that QuadFlat rejects.
 * Drawing also needs a device, an open scene and a back buffer.
 */
#include <cmath>

#include "common/numeric.h"
#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/image_objects.h"
#include "media/error_box.h"

namespace mo4D {

namespace {

constexpr float kPlainRhw = 0.99f;
// A flat never needs more than a handful of vertices; larger counts are refused.
constexpr int32_t kMaxVertices = 1 << 16;

// Checks the range only: free slots and the camera's slot pass, so code that needs a quad goes
// through QuadFlat.
Flat* SlotOf(Engine& e, int flat) {
  if (flat < 0 || flat >= kFlatSlots) return nullptr;
  return &e.d3d.Flats[size_t(flat)];
}

// Truncates and does not clamp: 0.5 gives 127, and 2.0 gives 510 (0x1FE), which is wider than a
// byte.
uint32_t Byte(float c) { return uint32_t(TruncToInt(double(c) * 255.0)); }

// The diffuse word of a vertex from its four floats; values above 1 spill into the next
// byte, as the colour words have always been built.
uint32_t Diffuse(const Flat& f, int i) {
  size_t k = size_t(i);
  return Byte(f.alpha[k]) << 24 | Byte(f.red[k]) << 16 | Byte(f.green[k]) << 8 | Byte(f.blue[k]);
}

// Runs `write` on the locked vertices; false (nothing written) when the buffer will not lock.
template <typename Write>
bool WithVertices(Engine& e, int flat, Write write) {
  if (!LockVertexBuffer(e, flat, 1)) return false;
  Flat& f = e.d3d.Flats[size_t(flat)];
  // The writers index vertices 0 to 3, so a smaller buffer is left as it is. The pointer is valid
  // only until the unlock below.
  if (f.locked && f.vertices.size() >= 4) write(f.locked);
  UnlockVertexBuffer(e, flat);
  return true;
}

// Bit i of the mask selects vertex i; the others keep their diffuse word.
void WriteColors(Engine& e, int flat, unsigned vertexMask) {
  Flat& f = e.d3d.Flats[size_t(flat)];
  WithVertices(e, flat, [&](platform::Vertex3D* v) {
    for (int i = 0; i < 4; ++i)
      if (vertexMask & (1u << i)) v[i].diffuse = Diffuse(f, i);
  });
}

void WriteUV(Engine& e, int flat) {
  Flat& f = e.d3d.Flats[size_t(flat)];
  WithVertices(e, flat, [&](platform::Vertex3D* v) {
    for (size_t i = 0; i < 4; ++i) {
      v[i].u = f.u[i];
      v[i].v = f.v[i];
    }
  });
}

// Vertex positions from the stored placement x, y, w, h.
void WritePlacement(Engine& e, int flat) {
  Flat& f = e.d3d.Flats[size_t(flat)];
  WithVertices(e, flat, [&](platform::Vertex3D* v) {
    // y grows downward and x, y is the top-left corner, so y + h belongs to the bottom vertices 0
    // and 2.
    v[0].x = f.x, v[0].y = f.y + f.h;
    v[1].x = f.x, v[1].y = f.y;
    v[2].x = f.x + f.w, v[2].y = f.y + f.h;
    v[3].x = f.x + f.w, v[3].y = f.y;
  });
}

// Texture coordinates of a source rectangle over sides of sw x sh texels: left edge on
// vertices 0 and 1, right on 2 and 3, top on 1 and 3, bottom on 0 and 2.
void SourceUV(Flat& f, float left, float top, float right, float bottom, double sw, double sh) {
  // Position and side are both widened by half a texel: over a side of 64, 0 maps to 0.5 / 64.5
  // and 64 to exactly 1. The added half also keeps a side of 0 from dividing by zero.
  float l = float((double(left) + 0.5) / (sw + 0.5)), r = float((double(right) + 0.5) / (sw + 0.5));
  float t = float((double(top) + 0.5) / (sh + 0.5)), b = float((double(bottom) + 0.5) / (sh + 0.5));
  f.u = {l, l, r, r};
  f.v = {b, t, b, t};
}

// The picture's own size for the flat's image (0 when it has none).
void PictureSize(Engine& e, const Flat& f, double& w, double& h) {
  w = h = 0;
  if (f.image < 0 || f.image >= moDraw::kImageSlots) return;
  w = e.draw.PictureWidth[size_t(f.image)];
  h = e.draw.PictureHeight[size_t(f.image)];
}

void ResetMaterial(Flat& f) {
  f.material = {1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0.5f};
}

int NewQuad(Engine& e, const char* where) {
  State& d = e.d3d;
  int slot = 0;
  // Slot 0 is the camera's, which leaves 0 free to mean failure.
  for (int i = 1; i < kFlatSlots; ++i)
    if (d.Flats[size_t(i)].format == kFormatFree) {
      slot = i;
      break;
    }
  if (slot == 0) {
    ShowError(e, where, "オブジェクト数が多過ぎます");
    return 0;
  }
  Flat::Release(e, slot);
  Flat& f = d.Flats[size_t(slot)];
  // The format must be set before the buffer is locked or a setter runs, since QuadFlat accepts no
  // other; the counts must be set before CreateVertexBuffer, which sizes the arrays by them.
  f.format = kFormatQuad;
  f.vertexCount = 4;
  f.indexCount = 6;
  CreateVertexBuffer(e, slot);
  WithVertices(e, slot, [](platform::Vertex3D* v) {
    for (int i = 0; i < 4; ++i) v[i] = {0, 0, 0, kPlainRhw, 0xFFFFFFFF, 0xFF000000, 0, 0};
  });
  // The indices are still empty when the buffer could not be created.
  if (f.indices.size() >= 6) {
    // Two triangles that share the edge from top-left to bottom-right, both wound the same way.
    static const uint16_t kIndices[6] = {0, 1, 2, 1, 3, 2};
    std::copy(kIndices, kIndices + 6, f.indices.begin());
  }
  // Release left the stored colours and alpha at 0. The first call therefore writes white with
  // alpha 0, and the second makes it opaque.
  SetQuadColor(e, slot, 1, 1, 1);
  SetQuadAlpha(e, slot, 1);
  return slot;
}

}  // namespace

Flat* QuadFlat(Engine& e, int flat) {
  Flat* f = SlotOf(e, flat);
  return f && f->format == kFormatQuad ? f : nullptr;
}

int Flat::Create(Engine& e) {
  int slot = NewQuad(e, "mo4D::Flat::Create");
  if (slot) SetQuadUV(e, slot, 0, 0, 1, 0, 0, 1, 1, 1);
  return slot;
}

int Flat::Load(Engine& e, int image) {
  int slot = NewQuad(e, "mo4D::Flat::Load");
  if (!slot) return 0;
  Flat& f = e.d3d.Flats[size_t(slot)];
  // An image number outside the table is stored as -1; the quad is still made and its slot
  // returned.
  f.image = image >= 0 && image < moDraw::kImageSlots ? image : -1;
  if (platform::Surface* s = moDraw::ObjectSurface(e, f.image)) {
    f.w = float(s->Width());
    f.h = float(s->Height());
  }
  SetQuadUV(e, slot, 0.01f, 0.01f, 0.99f, 0.01f, 0.01f, 0.99f, 0.99f, 0.99f);
  return slot;
}

void Flat::Release(Engine& e, int flat) {
  Flat* f = SlotOf(e, flat);
  if (!f) return;
  // Read before the reset below wipes the format.
  bool camera = flat == 0 && f->format == kFormatCamera;
  *f = Flat{};
  ResetMaterial(*f);
  f->base = f->world;
  // Flat 0 stays the camera's for the life of the device.
  if (camera) f->format = kFormatCamera;
}

void CreateVertexBuffer(Engine& e, int flat) {
  Flat* f = SlotOf(e, flat);
  // An existing buffer is kept, so changed counts do not resize it until the slot is reset.
  if (!f || f->hasBuffer) return;
  if (!e.d3d.Ready || f->vertexCount <= 0 || f->vertexCount > kMaxVertices || f->indexCount < 0 ||
      f->indexCount > kMaxVertices) {
    ShowError(e, "mo4D::CreateVertexBuffer", "頂点バッファを生成できません");
    return;
  }
  f->vertices.assign(size_t(f->vertexCount), platform::Vertex3D{});
  f->indices.assign(size_t(f->indexCount), 0);
  f->hasBuffer = true;
}

// Locks nest. The outer one raises the depth from -1 to 0 and fetches the pointer; inner ones only
// count. Each success (1) needs its own UnlockVertexBuffer, while a failure (0) leaves the depth
// as it was and must not be unlocked.
int LockVertexBuffer(Engine& e, int flat, int) {
  Flat* f = QuadFlat(e, flat);
  if (!f) return 0;
  f->lock += 1;
  if (f->lock > 0) return 1;
  if (!f->hasBuffer) {
    f->lock = -1;
    return 0;
  }
  f->locked = f->vertices.data();
  return 1;
}

void UnlockVertexBuffer(Engine& e, int flat) {
  Flat* f = SlotOf(e, flat);
  if (!f || f->lock < 0) return;
  // Only the outermost unlock drops the pointer; inner ones leave it for the lock still held.
  if (f->lock == 0) f->locked = nullptr;
  f->lock -= 1;
}

void DrawFlat(Engine& e, int flat) {
  State& d = e.d3d;
  Flat* f = QuadFlat(e, flat);
  platform::Surface* target = e.draw.BackBuffer.get();
  if (!f || !f->hasBuffer || !d.Device3D || !d.InScene || !target) return;
  if (f->image != d.BoundTexture) {
    d.BoundTexture = f->image;
    ++d.TextureBinds;
  }
  // Looked up at every draw, even when the image was already bound and no bind was counted.
  const platform::Surface* texture = moDraw::ObjectSurface(e, d.BoundTexture);
  // The counts are separate fields from the arrays, so they are cut to the real sizes to keep the
  // rasterizer within them; a negative count becomes 0.
  size_t vertices = std::min(f->vertices.size(), size_t(std::max(f->vertexCount, 0)));
  size_t indices = std::min(f->indices.size(), size_t(std::max(f->indexCount, 0)));
  d.Device3D->DrawIndexed(*target, f->vertices.data(), vertices, f->indices.data(), indices,
                          texture, d.Render);
  d.PrimitiveCount += f->indexCount;
}

void DrawFlatBlended(Engine& e, int flat, int mode) {
  SetBlendMode(e, mode);
  DrawFlat(e, flat);
  SetAlphaBlendOff(e);
}

void SetQuadPositions(Engine& e, int flat, float x1, float y1, float x2, float y2, float x3,
                      float y3, float x4, float y4) {
  if (!QuadFlat(e, flat)) return;
  WithVertices(e, flat, [&](platform::Vertex3D* v) {
    // The arguments run top-left, top-right, bottom-left, bottom-right. Only the vertices change,
    // so the next WritePlacement, as in SetQuadSourceRect or DrawQuad, replaces these positions
    // from the stored x, y, w and h.
    v[1].x = x1, v[1].y = y1;
    v[3].x = x2, v[3].y = y2;
    v[0].x = x3, v[0].y = y3;
    v[2].x = x4, v[2].y = y4;
  });
}

void SetQuadSourceRect(Engine& e, int flat, float left, float top, float right, float bottom) {
  Flat* f = QuadFlat(e, flat);
  if (!f) return;
  double sw = 0, sh = 0;
  if (const platform::Surface* s = moDraw::ObjectSurface(e, f->image)) {
    sw = s->Width();
    sh = s->Height();
  }
  // The source size becomes the drawn size too, placed at the x and y stored last.
  f->w = right - left;
  f->h = bottom - top;
  SourceUV(*f, left, top, right, bottom, sw, sh);
  WritePlacement(e, flat);
  WriteUV(e, flat);
}

void SetQuadAlpha(Engine& e, int flat, float alpha) {
  Flat* f = QuadFlat(e, flat);
  if (!f) return;
  f->alpha = {alpha, alpha, alpha, alpha};
  WriteColors(e, flat, 0xF);
}

namespace {
// The colour is stored before the write because WriteColors rebuilds the whole diffuse word from
// the Flat, which also keeps each corner's alpha.
void SetVertexColors(Engine& e, int flat, unsigned mask, float r, float g, float b) {
  Flat* f = QuadFlat(e, flat);
  if (!f) return;
  for (size_t i = 0; i < 4; ++i)
    if (mask & (1u << i)) f->red[i] = r, f->green[i] = g, f->blue[i] = b;
  WriteColors(e, flat, mask);
}
}  // namespace

void SetQuadColor(Engine& e, int flat, float r, float g, float b) {
  SetVertexColors(e, flat, 0xF, r, g, b);
}
void SetQuadColorTopLeft(Engine& e, int flat, float r, float g, float b) {
  SetVertexColors(e, flat, 1u << 1, r, g, b);
}
void SetQuadColorTopRight(Engine& e, int flat, float r, float g, float b) {
  SetVertexColors(e, flat, 1u << 3, r, g, b);
}
void SetQuadColorBottomLeft(Engine& e, int flat, float r, float g, float b) {
  SetVertexColors(e, flat, 1u << 0, r, g, b);
}
void SetQuadColorBottomRight(Engine& e, int flat, float r, float g, float b) {
  SetVertexColors(e, flat, 1u << 2, r, g, b);
}

void SetQuadUV(Engine& e, int flat, float u1, float v1, float u2, float v2, float u3, float v3,
               float u4, float v4) {
  Flat* f = QuadFlat(e, flat);
  if (!f) return;
  // Reorders the arguments (top-left, top-right, bottom-left, bottom-right) into vertex order, so
  // u1 lands at index 1.
  f->u = {u3, u1, u4, u2};
  f->v = {v3, v1, v4, v2};
  WriteUV(e, flat);
}

void SetQuadRhw(Engine& e, int flat, float r0, float r1, float r2, float r3) {
  if (!QuadFlat(e, flat)) return;
  // These values have no copy in the Flat, and the arguments are already in vertex order, unlike
  // those of SetQuadUV.
  WithVertices(e, flat, [&](platform::Vertex3D* v) {
    v[0].rhw = r0;
    v[1].rhw = r1;
    v[2].rhw = r2;
    v[3].rhw = r3;
  });
}

void DrawQuadSized(Engine& e, float x, float y, int flat, float left, float top, float right,
                   float bottom, float w, float h) {
  Flat* f = QuadFlat(e, flat);
  if (!f) return;
  double pw, ph;
  // Texel sides come from the recorded picture size here, where SetQuadSourceRect takes them from
  // the surface.
  PictureSize(e, *f, pw, ph);
  f->x = x;
  f->y = y;
  f->w = w;
  f->h = h;
  SourceUV(*f, left, top, right, bottom, pw, ph);
  WritePlacement(e, flat);
  WriteUV(e, flat);
  DrawFlat(e, flat);
}

void DrawQuad(Engine& e, float x, float y, int flat, float left, float top, float right,
              float bottom) {
  // Drawn unscaled: a source from 10 to 42 comes out 32 wide.
  DrawQuadSized(e, x, y, flat, left, top, right, bottom, right - left, bottom - top);
}

void DrawQuadRotated(Engine& e, float x, float y, float angle, int flat, float left, float top,
                     float right, float bottom, float w, float h, int flip) {
  Flat* f = QuadFlat(e, flat);
  if (!f) return;
  f->x = x;
  f->y = y;
  f->w = w;
  f->h = h;
  // The quad turns about its centre, x + hw, y + hh, so x, y is the top-left corner before
  // turning. With w 20, h 10 and a quarter turn, vertex 1 at offset (-10, -5) lands on (x + 15, y
  // - 5): a positive angle turns clockwise on the screen.
  double hw = double(w) / 2, hh = double(h) / 2;
  double c = std::cos(double(angle)), s = std::sin(double(angle));
  const double offsets[4][2] = {{-hw, hh}, {-hw, -hh}, {hw, hh}, {hw, -hh}};
  WithVertices(e, flat, [&](platform::Vertex3D* v) {
    for (int i = 0; i < 4; ++i) {
      double dx = offsets[i][0], dy = offsets[i][1];
      v[i].x = float(x + hw + c * dx - s * dy);
      v[i].y = float(y + hh + s * dx + c * dy);
    }
  });
  double pw, ph;
  PictureSize(e, *f, pw, ph);
  SourceUV(*f, left, top, right, bottom, pw, ph);
  // A flip of 1 mirrors left to right, 2 top to bottom and 3 both; other values keep the
  // coordinates from SourceUV. The edges trade places and the half texel is subtracted instead of
  // added: a full source 64 wide runs from 63.5 / 63.5 on the left to -0.5 / 63.5 on the right.
  if (flip == 1 || flip == 3) {
    float l = float((double(right) - 0.5) / (pw - 0.5)),
          r = float((double(left) - 0.5) / (pw - 0.5));
    f->u = {l, l, r, r};
  }
  if (flip == 2 || flip == 3) {
    float b = float((double(top) - 0.5) / (ph - 0.5)),
          t = float((double(bottom) - 0.5) / (ph - 0.5));
    f->v = {b, t, b, t};
  }
  WriteUV(e, flat);
  DrawFlat(e, flat);
}

}  // namespace mo4D
