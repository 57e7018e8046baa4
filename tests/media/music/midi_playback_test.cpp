// MIDI through the synthesizer port: real tunes sound in the mixed output, a looping tune
// starts again at its end, a tune played once ends and the main loop's poll reports it, and
// damaged or unreachable files play nothing while the game goes on.
#include <fstream>

#include "harness/case_names.h"
#include "harness/sparse_file.h"
#include "media/music/mo_music.h"
#include "music_fixture.h"
#include "platform/midi/midi_file.h"

namespace {

// Plays MIDI files written into a running game's folder and judges them by the peaks of the
// rendered output and by the engine's music flags. Sound and main loop advance separately:
// rendering moves the synthesizer, while `PollAfter` moves the clock and runs one turn. A tune can
// therefore be over in the synthesizer before the engine has noted it, and the tests check both
// sides of that gap. Bad files must leave silence, no message box and a port that still plays the
// next tune.
class MidiPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI sound font";
    ASSERT_TRUE(h.StartRunning());
    ASSERT_EQ(e().music.DirectMusicReady, 1);
  }
  Engine& e() { return h.engine(); }
  // Runs the main loop's end poll: a loop turn once its time has come.
  void PollAfter(uint32_t ms) {
    // The clock has to move before the turn, or the poll would not be due yet.
    h.clock().Advance(ms);
    h.Turn();
  }

  Harness h{SettingsOnlyGame()};
};

TEST_F(MidiPortTest, TheSynthesizerTakesSoundSlotZero) {
  const moSound::Slot& s = e().sound.Slots[0];
  EXPECT_TRUE(s.InUse);
  EXPECT_EQ(s.Name, "DirectMusic");
  EXPECT_EQ(s.VoiceCount, 1);
  ASSERT_TRUE(s.Voices[0]);
  // The voice loops because it carries the port's continuous output, whether or not a tune is
  // playing.
  EXPECT_TRUE(s.Voices[0]->IsLooping());
  // With nothing to play the port is silent.
  EXPECT_EQ(Peak(h.platform().nullAudio().RenderMs(200)), 0);
}

TEST_F(MidiPortTest, RealTunesSoundInTheMix) {
  std::vector<std::filesystem::path> files = RealMidiFiles();
  if (files.empty()) GTEST_SKIP() << "no openmsx MIDI files";
  // The first, middle and last file stand for the whole set; with a single file all three are the
  // same. Each is written over the one before.
  for (const auto& file : {files.front(), files[files.size() / 2], files.back()}) {
    WriteGameFile(h, "music1.mid", ReadFileBytes(file));
    moMusic::PlayMidi(e(), "music1.mid", true);
    EXPECT_TRUE(moMusic::SegmentPlaying(e())) << file;
    // Forty windows of 100 ms give a tune four seconds to become audible, in case it opens with a
    // rest.
    std::vector<int> peaks = Envelope(h, 40);
    EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), kAudible) << file;
  }
}

TEST_F(MidiPortTest, ALoopingTuneStartsAgainAtItsEnd) {
  // A note of 100 ms in a tune of 2000 ms, so each round is a short sound and a long silence. It
  // must be heard in windows 0, 20 and 40.
  WriteGameFile(h, "music1.mid", OneNoteTune(100, 2000));
  moMusic::PlayMidi(e(), "music1.mid", true);
  std::vector<int> peaks = Envelope(h, 50);
  for (int start : {0, 20, 40})
    EXPECT_GT(peaks[size_t(start)], kAudible) << "at " << start * 100 << " ms";
  // Windows 19 and 39 are the last before a new round, so a restart that came too early would show
  // there.
  for (int quiet : {10, 15, 19, 30, 39})
    EXPECT_LT(peaks[size_t(quiet)], kAudible) << "at " << quiet * 100 << " ms";
  PollAfter(10000);
  EXPECT_EQ(e().music.MidiPlaying, 1);
  EXPECT_EQ(e().music.MusicEnded, 0);
}

TEST_F(MidiPortTest, ATunePlayedOnceEndsAndThePollReportsIt) {
  WriteGameFile(h, "music1.mid", OneNoteTune(100, 2000));
  moMusic::PlayMidi(e(), "music1.mid", false);
  EXPECT_GT(Envelope(h, 10)[0], kAudible);
  // The first poll comes three seconds after the start; the tune has only played 1 s.
  PollAfter(3000);
  EXPECT_EQ(e().music.MidiPlaying, 1);
  EXPECT_EQ(e().music.MusicEnded, 0);

  // One second has already been rendered, so window 10 here is two seconds into the tune, just
  // where a looping tune would strike its note again.
  std::vector<int> rest = Envelope(h, 20);
  EXPECT_LT(rest[10], kAudible) << "the tune started again at its end";
  // The port has finished, but the engine's own flags change only at the next poll.
  EXPECT_FALSE(moMusic::SegmentPlaying(e()));
  PollAfter(1000);
  EXPECT_EQ(e().music.MidiPlaying, 0);
  EXPECT_EQ(e().music.MusicEnded, 1);

  // A new play clears the report.
  moMusic::PlayMidi(e(), "music1.mid", false);
  EXPECT_EQ(e().music.MusicEnded, 0);
}

TEST_F(MidiPortTest, TheTuneCommandsReachThePort) {
  WriteGameFile(h, "music7.mid", OneNoteTune(1500, 2000));
  auto command = [&](int op, int a1, int a3) {
    // Calls the script command through its table entry, as `a1` and `a3` are the only arguments
    // these commands need here.
    e().script.CommandTable[size_t(op)](e(), 0, a1, 0, a3, 0);
  };
  command(124, 7, 1);  // play tune 7 looping
  EXPECT_EQ(e().music.MidiLoop, 1);
  EXPECT_GT(Envelope(h, 3)[2], kAudible);
  command(95, 0, 0);  // stop
  EXPECT_EQ(e().music.MidiPlaying, 0);
  // Window 1 is checked instead of 0, which leaves the stopped note a tenth of a second to die
  // away.
  EXPECT_LT(Envelope(h, 3)[1], kAudible);
}

struct DamagedCase {
  const char* title;
  std::vector<uint8_t> bytes;
  bool write;
};
// Lets a failing case print its title instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const DamagedCase& c) { return os << c.title; }

// Keeps at most the first `n` bytes; a shorter file is left as it is, never padded.
std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t n) {
  v.resize(std::min(n, v.size()));
  return v;
}
// `at` must lie inside the file, as it is not checked.
std::vector<uint8_t> Patched(std::vector<uint8_t> v, size_t at, uint8_t b) {
  v[at] = b;
  return v;
}

// A MIDI header takes 14 bytes, so 14 leaves no track and 30 ends among the first events. Byte 18
// is the highest of the track's length, and 0x7F there claims over two billion bytes. Byte 12 is
// the high half of the time division, whose top bit selects SMPTE timing.
const DamagedCase kDamaged[] = {
    {"missing file", {}, false},
    {"empty file", {}, true},
    {"header only", Cut(OneNoteTune(500, 1000), 14), true},
    {"cut inside the track", Cut(OneNoteTune(500, 1000), 30), true},
    {"not a MIDI file", std::vector<uint8_t>(300, 0x5A), true},
    {"track length beyond the file", Patched(OneNoteTune(500, 1000), 18, 0x7F), true},
    {"SMPTE division", Patched(OneNoteTune(500, 1000), 12, 0xE7), true},
};

class DamagedMidiTest : public MidiPortTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedMidiTest, PlaysNothingAndTheGameGoesOn) {
  if (GetParam().write) WriteGameFile(h, "music2.mid", GetParam().bytes);
  moMusic::PlayMidi(e(), "music2.mid", true);
  EXPECT_FALSE(moMusic::SegmentPlaying(e()));
  EXPECT_EQ(Peak(h.platform().nullAudio().RenderMs(500)), 0);
  EXPECT_TRUE(h.dialog().boxes.empty());
  h.Turns(3);
  // The next good tune plays.
  WriteGameFile(h, "music3.mid", OneNoteTune(500, 1000));
  moMusic::PlayMidi(e(), "music3.mid", true);
  EXPECT_GT(Peak(h.platform().nullAudio().RenderMs(100)), kAudible);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedMidiTest, testing::ValuesIn(kDamaged), ByTitle());

TEST_F(MidiPortTest, AFileTooLargeToReadPlaysNothing) {
  // Both files begin with a good tune, so only their size can be the reason for silence.
  const std::vector<uint8_t> tune = OneNoteTune(500, 1000);
  struct Case {
    const char* what;
    uint64_t size;
  } cases[] = {
      {"a tune, then a hole to 64 GB", kSparseGigabytes64},
      {"one byte beyond the largest MIDI file", platform::kLargestMidiFile + 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteSparseFile(h.folder() / "music2.mid", c.size, tune)) << c.what;
    moMusic::PlayMidi(e(), "music2.mid", true);
    EXPECT_FALSE(moMusic::SegmentPlaying(e())) << c.what;
    EXPECT_EQ(Peak(h.platform().nullAudio().RenderMs(200)), 0) << c.what;
  }
  EXPECT_TRUE(h.dialog().boxes.empty());
}

TEST_F(MidiPortTest, NamesResolveInsideTheGameFolderOnly) {
  std::filesystem::path outside =
      h.folder().parent_path() / (h.folder().filename().string() + "_out.mid");
  std::vector<uint8_t> tune = OneNoteTune(500, 1000);
  std::ofstream(outside, std::ios::binary)
      .write(reinterpret_cast<const char*>(tune.data()), std::streamsize(tune.size()));
  // Tries both kinds of slash and an absolute path. The file really exists, so silence means that
  // the name was refused, not that nothing was found.
  const std::string refused[] = {"..\\" + outside.filename().string(),
                                 "../" + outside.filename().string(), outside.string()};
  for (const std::string& name : refused) {
    moMusic::PlayMidi(e(), name, true);
    EXPECT_EQ(Peak(h.platform().nullAudio().RenderMs(200)), 0) << name;
  }
  std::filesystem::remove(outside);

  WriteGameFile(h, "music1.mid", tune);
  // Inside the folder, letter case does not matter.
  moMusic::PlayMidi(e(), "MUSIC1.MID", true);
  EXPECT_GT(Peak(h.platform().nullAudio().RenderMs(100)), kAudible);
}

}  // namespace
