#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "media/draw/picture.h"
#include "platform/display/surface.h"

struct Engine;

// The table of image objects: pictures loaded from files and resources, created surfaces,
// textures, colour keys and fills. Image IDs are slot indexes; 0 means failure.
namespace moDraw {

int LoadObject(Engine& e, const std::string& name, int kind, int* has32 = nullptr);
int CreateObject(Engine& e, int width, int height, int kind);
int SwapObject(Engine& e, const std::string& name, int slot, int kind);
void ReleaseObject(Engine& e, int slot);
int LoadTexture(Engine& e, const std::string& name, int mode, int& hasAlpha);
void SetColorKey(Engine& e, int slot, int32_t colorref);
void SetColorKeyFromCorner(Engine& e, int slot);

// Colour fills; each returns 0 on success, else the failing result.
uint32_t ClearScreen(Engine& e);
uint32_t ClearObject(Engine& e, int slot);
uint32_t FillScreenWhite(Engine& e);
uint32_t FillScreenRect(Engine& e, int left, int top, int right, int bottom, uint32_t pixel);

// A surface of w x h for `kind` by the surface-description rules (textures rounded and bounded
// as the 3D device asks, in the chosen texture format when `forLoad`); nullptr when it cannot
// be made.
std::unique_ptr<platform::Surface> MakeSurface(Engine& e, int width, int height, int kind,
                                               bool forLoad);
// The size and format MakeSurface gives a surface of w x h for `kind`; false when it cannot
// be made.
bool DescribeSurface(Engine& e, int& width, int& height, int kind, bool forLoad,
                     platform::PixelFormat& format);
// The memory of a surface of w x h in `format`, rows padded to 4 bytes.
uint64_t SurfaceBytes(int width, int height, platform::PixelFormat format);

// The surface of an image object, or nullptr for an index out of range or an empty slot.
platform::Surface* ObjectSurface(Engine& e, int slot);

}  // namespace moDraw

// Result codes reported in the load failure message, as the display device gives them.
inline constexpr uint32_t kResultSurfaceLost = 0x887601C2;
inline constexpr uint32_t kResultInvalidParams = 0x80070057;
inline constexpr uint32_t kResultInvalidRect = 0x88760096;
// Out of memory: here, a picture beyond the memory budget.
inline constexpr uint32_t kResultOutOfMemory = 0x8007000E;

// Copies the picture (or its rectangle; width or height 0: all of it) stretched over the
// whole surface. 0 on success.
uint32_t CopyBitmapToSurface(platform::Surface& surface, const moDraw::Picture& picture,
                             int left = 0, int top = 0, int width = 0, int height = 0);
// The surface's pixel value of a 0x00BBGGRR colour (-1: the top-left pixel's own value);
// -1 when the surface cannot be locked.
int64_t MatchSurfaceColor(platform::Surface& surface, int32_t colorref);
void SetSurfaceColorKey(platform::Surface& surface, int32_t colorref);
