// A game whose tune stops getting data from its file (a slow disk, a file that stalls in the
// decoder) goes on without it and quits when asked.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include "harness/harness.h"
#include "harness/stalling_stream.h"
#include "media/music/media_player_fixture.h"
#include "platform/media/sound_stream.h"

namespace {

using namespace std::chrono_literals;

TEST(MediaStallGame, AGameWhoseTuneStallsGoesOnAndQuits) {
  auto gate = std::make_shared<platform::StallingStream::Gate>();
  auto h = std::make_unique<Harness>(TunePlayingGame("tune.wav", true));
  // A real file names the tune; its sound comes from a stream that stalls after a second.
  {
    std::vector<uint8_t> wav(44 + 16000, 0);
    const uint8_t head[44] = {'R', 'I', 'F',  'F',  0xA4, 0x3E, 0,    0,    'W',  'A', 'V',
                              'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,   0,
                              1,   0,   0x40, 0x1F, 0,    0,    0x80, 0x3E, 0,    0,   2,
                              0,   16,  0,    'd',  'a',  't',  'a',  0x80, 0x3E, 0,   0};
    std::copy(std::begin(head), std::end(head), wav.begin());
    std::ofstream(h->folder() / "tune.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
  }
  // A read that has not come back in a fifth of a second is a stall to the output.
  h->platform().nullAudio().mixer().SetSourceWait(200ms);
  h->platform().media->openStream = [gate](const platform::MediaFile&) {
    return std::make_unique<platform::StallingStream>(gate, 8000);
  };
  struct Release {
    std::shared_ptr<platform::StallingStream::Gate> gate;
    ~Release() { gate->Open(); }
  } release{gate};
  ASSERT_TRUE(h->StartRunning());
  h->Turns(2);
  ASSERT_TRUE(h->engine().music.Media.Players[0].InUse);
  ASSERT_EQ(h->engine().music.Media.Players[0].Playing[0], 1);

  // The game runs on, the sound goes on around the silent tune, and the game quits; all of
  // it while the file still stalls.
  auto run = std::async(std::launch::async, [&] {
    for (int i = 0; i < 4; ++i) {
      h->platform().nullAudio().RenderMs(500);
      h->Turns(1);
    }
    h->Post(platform::WM_CLOSE);
    bool quit = h->RunUntilQuit(400);
    h.reset();
    return quit;
  });
  const bool returned = run.wait_for(20s) == std::future_status::ready;
  gate->Open();  // lets a hung game finish before the test ends
  ASSERT_TRUE(returned) << "the game hangs on its tune";
  EXPECT_TRUE(run.get());
}

}  // namespace
