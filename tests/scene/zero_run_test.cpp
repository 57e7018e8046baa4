/*
 * Checks the unpacking of data in which a 0 is followed by the number of zeros it stands for,
 * while other bytes stand for themselves. Unpacking succeeds only if it gives exactly the stated
 * size; otherwise the output ends up empty.
 */
#include "scene/zero_run.h"

#include <gtest/gtest.h>

#include "gamedata/files.h"

namespace {
using Bytes = std::vector<uint8_t>;
}

TEST(ZeroRuns, UnpackTheStatedSizeExactly) {
  struct Case {
    const char* what;
    Bytes packed;
    size_t expected;
    bool ok;
    Bytes out;
  } cases[] = {
      {"the example", {1, 0, 3, 2}, 5, true, {1, 0, 0, 0, 2}},
      {"a count of 0 stands for nothing", {1, 0, 0, 2}, 2, true, {1, 2}},
      {"a trailing 0 stands for nothing", {1, 2, 0}, 2, true, {1, 2}},
      {"a run of 255", {0, 255}, 255, true, Bytes(255, 0)},
      {"nothing at all", {}, 0, true, {}},
      {"a byte past the size", {1, 2, 3}, 2, false, {}},
      {"a run past the size", {1, 0, 200}, 10, false, {}},
      {"fewer bytes than the size", {1, 0, 3}, 5, false, {}},
      {"a size no packing could reach", {0, 255}, 1000, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled beforehand, so that each row also shows the old contents being dropped.
    Bytes out{9, 9};
    EXPECT_EQ(UnpackZeroRuns(c.packed.data(), c.packed.size(), c.expected, out), c.ok);
    EXPECT_EQ(out, c.out);
  }
}

TEST(ZeroRuns, TheBuildersPackingUnpacksToTheSameBytes) {
  Bytes image(2000, 0);
  image[0] = 7;
  image[600] = 0xFF;
  // The gaps of 599 and 1398 zeros need 3 and 6 pairs, so 21 bytes in all with the three others.
  image[1999] = 1;  // a run longer than 255 before it
  Bytes packed = gamedata::PackZeroRuns(image);
  EXPECT_LT(packed.size(), 30u);
  Bytes out;
  ASSERT_TRUE(UnpackZeroRuns(packed.data(), packed.size(), image.size(), out));
  EXPECT_EQ(out, image);
}
