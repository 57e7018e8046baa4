// The whole player on a small built game: a sprite steps through a float array one element
// a frame and shows what it read with the system font, with the hour of the local clock
// below it. The text is read back from the frame by matching the SYSFONT sheet's cells.
#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"
#include "media/draw/image_objects.h"

namespace {

const char* const kGame = R"(
record 0 10100 320
record 0 10110 240
record 0 10200 0

scene 1
  events show.evt

eventdata show.evt
  direct 3
  screen 0 0 320 240
  # 0: the sprite that reads and shows
  object
    kind sprite
    state active
    MotionType 3
    EventObject 2
  # 1: the table it steps through
  object
    kind array
    state active
    element 0 10
    element 1 20.5
    element 2 -3
  # 2: its script
  object
    script
      CmdArrayGet f0 1 b0           # f0 = element b0 of the array at object 1
      CmdAddVar b0 0 100
      CmdShowObjectVar f0 8 8
      CmdGetLocalTime i0
      CmdDebugPrintVar i3 8 16      # the hour
      CmdShowVar cEvtID 8 24 1      # the array object, as the current object
    end
end
)";

gamedata::Game Game() {
  gamedata::Game game;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(kGame, ".", game, &error)) << error;
  return game;
}

// The `count` characters printed from (x, y) on, each the first SYSFONT glyph whose cell the
// back buffer shows there, '?' where none matches.
std::string ReadText(Engine& e, int x, int y, int count) {
  platform::Surface& back = *e.draw.BackBuffer;
  platform::Surface* sheet = moDraw::ObjectSurface(e, e.shell.SysFontImage);
  std::string out;
  for (int i = 0; i < count; ++i) {
    char found = '?';
    for (int c = 32; c < 128 && found == '?'; ++c) {
      const int col = (c - 32) % 16, row = (c - 32) / 16;
      bool same = true;
      for (int j = 0; j < 8 && same; ++j)
        for (int k = 0; k < 8 && same; ++k)
          same = back.RawPixel(x + 8 * i + k, y + j) == sheet->RawPixel(col * 8 + k, row * 8 + j);
      if (same) found = char(c);
    }
    out += found;
  }
  return out;
}

TEST(DebugPrintScenario, TheSpriteShowsEachElementItReadsInTheFrame) {
  Harness h(Game());
  h.clock().localTime = {2026, 12, 18, 13, 5, 9, 250, 5};
  ASSERT_TRUE(h.StartRunning());
  Engine& e = h.engine();
  ASSERT_NE(e.shell.SysFontImage, 0);
  const char* shown[] = {"0)f0=10.00", "0)f0=20.50", "0)f0=-3.00", "0)f0=0.00"};
  for (const char* text : shown) {
    SCOPED_TRACE(text);
    const int presents = h.platform().nullDisplay().presents;
    h.Turn();
    EXPECT_EQ(h.platform().nullDisplay().presents, presents + 1);  // only the frame's own
    const std::string line = std::string("\x7F") + text;
    EXPECT_EQ(ReadText(e, 8, 8, int(line.size())), line);
    EXPECT_EQ(ReadText(e, 8, 16, 6),
              "\x7F"
              "13.00");
    EXPECT_EQ(ReadText(e, 8, 24, 11),
              "\x7F"
              "1)cEvtID=1");
  }
}

}  // namespace
