// The colour-key command on a scene of two images (plain images and working copies, one copy
// missing) and the work image, at 16 and 32 bits.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "drawing_fixture.h"
#include "object_fixture.h"

namespace {

constexpr int kSetColorKey = 214;

// What an image's key must be afterwards.
enum class Key { Unchanged, Black, Corner, Given };

struct KeyCase {
  const char* title;
  int32_t mode;              // a1
  int32_t red, green, blue;  // a2, a3, a4
  Key images, work;
  // Red is the lowest byte: 200, 100, 50 are C8, 64, 32 in hex and make 0x3264C8. With 0x1FF,
  // 0x100 and -1 the low bytes are FF, 00, FF. Rows that expect Black or Unchanged never read
  // this.
  int32_t given;  // the colour the arguments make
};

class SetColorKey : public ::testing::TestWithParam<std::tuple<int, KeyCase>> {};

TEST_P(SetColorKey, KeysEveryImageOfTheSceneAndTheWorkImage) {
  const int bits = std::get<0>(GetParam());
  const KeyCase& c = std::get<1>(GetParam());  // a plain reference: the checks capture it
  DrawingFixture f(bits);
  ASSERT_TRUE(f.started());
  Engine& e = f.e();
  // Four images whose top-left pixels differ, the last working copy missing.
  std::vector<int32_t> images;
  // These raw values fit in 16 bits, so they can be stored unaltered at both depths.
  const uint32_t corners[] = {0x1234, 0x2345, 0x3456};
  for (uint32_t corner : corners)
    images.push_back(
        f.draw().MakeObject(4, 4, [&](int x, int y) { return x + y == 0 ? corner : 1u; }));
  // With ImageCount 2 the first two entries are the plain images and the next two their working
  // copies. The final 0 is the missing copy, which the command has to pass over.
  e.scene.SceneImageTable = {images[0], images[1], images[2], 0};
  e.scene.ImageCount = 2;
  // Filled with 5 throughout, so in mode 1 a key wrongly taken from its corner would differ from
  // the given colour.
  e.draw.WorkImage = f.draw().MakeObject(8, 8, [](int, int) { return 5u; });
  // Odd settings to start from: if the command stored its own mode or red here, the comparison at
  // the end would fail.
  e.objects.Screen.ColorKeyMode = 1;
  e.objects.Screen.KeyRed = 9;
  const ScreenSettings screen = e.objects.Screen;
  constexpr int32_t kEarlier = 0x0A0B0C;
  // Every image starts with a known key, so that "unchanged" can be told from "never set" and from
  // black.
  for (int32_t id : images) moDraw::SetColorKey(e, id, kEarlier);
  moDraw::SetColorKey(e, e.draw.WorkImage, kEarlier);

  f.Run(kSetColorKey, c.mode, c.red, c.green, c.blue);

  // Compares two things that must agree: the key noted in the image object and the raw key on its
  // surface. MatchSurfaceColor turns a colour into the surface's own pixel format, which matters
  // at 16 bits.
  auto check = [&](int32_t id, Key want, const char* what) {
    const moDraw::ImageObject& o = e.draw.ImageObjectTable[size_t(id)];
    platform::Surface& s = *o.surface;
    switch (want) {
      case Key::Unchanged:
        EXPECT_EQ(o.key, kEarlier) << what;
        EXPECT_EQ(s.ColorKey(), uint32_t(MatchSurfaceColor(s, kEarlier))) << what;
        break;
      case Key::Black:
        EXPECT_EQ(o.key, 0) << what;
        EXPECT_EQ(s.ColorKey(), 0u) << what;
        break;
      case Key::Corner:
        // -1 in the object stands for "key from the top-left pixel"; the surface holds that
        // pixel's raw value, with no colour conversion.
        EXPECT_EQ(o.key, -1) << what;
        EXPECT_EQ(s.ColorKey(), s.RawPixel(0, 0)) << what;
        break;
      case Key::Given:
        EXPECT_EQ(o.key, c.given) << what;
        EXPECT_EQ(s.ColorKey(), uint32_t(MatchSurfaceColor(s, c.given))) << what;
        break;
    }
    // Holds for the Unchanged rows too, since the earlier key must still be in force.
    EXPECT_TRUE(s.HasColorKey()) << what;
  };
  check(images[0], c.images, "plain image 0");
  check(images[1], c.images, "plain image 1");
  check(images[2], c.images, "working copy 0");
  check(e.draw.WorkImage, c.work, "work image");
  EXPECT_EQ(e.objects.Screen, screen) << "the next scene load applies its own mode";
}

INSTANTIATE_TEST_SUITE_P(
    DrawingCommands, SetColorKey,
    ::testing::Combine(
        ::testing::Values(16, 32),
        ::testing::Values(
            KeyCase{"mode 0 keys colour 0 everywhere", 0, 200, 100, 50, Key::Black, Key::Black,
                    0x3264C8},
            KeyCase{"mode 1 keys each image's top-left pixel and the work image the colour", 1, 200,
                    100, 50, Key::Corner, Key::Given, 0x3264C8},
            KeyCase{"mode 2 keys one colour for all", 2, 200, 100, 50, Key::Given, Key::Given,
                    0x3264C8},
            KeyCase{"the colour takes the low 8 bits of each argument", 2, 0x1FF, 0x100, -1,
                    Key::Given, Key::Given, 0xFF00FF},
            KeyCase{"mode 3 changes nothing", 3, 200, 100, 50, Key::Unchanged, Key::Unchanged,
                    0x3264C8},
            KeyCase{"a negative mode changes nothing", -1, 200, 100, 50, Key::Unchanged,
                    Key::Unchanged, 0x3264C8})),
    [](const auto& info) {
      // Each row runs at both depths, so the depth is appended to keep the two test names apart.
      return RowName(std::get<1>(info.param).title) + "_" + std::to_string(std::get<0>(info.param));
    });

}  // namespace
