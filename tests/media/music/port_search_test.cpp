// The port search at start-up: only output ports are kept, at most 16, with names cut to 31
// bytes; the synthesizer port goes on the default port, or MIDI stays on the sequencer.
#include "media/music/mo_music.h"
#include "music_fixture.h"

namespace {

platform::MidiPortCaps Port(uint32_t id, bool output, const std::string& name) {
  return {id, output, 1, name};
}

TEST(PortSearch, KeepsOutputPortsAndFindsTheDefault) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI sound font";
  Harness h(SettingsOnlyGame());
  auto& midi = h.platform().nullMidi();
  // Input ports lie between the outputs, so indexes in the kept table differ from positions in
  // this list: id 11 is at position 1 here and index 0 there, id 13 at position 3 here and index 1
  // there. DefaultPort is an index into the kept table, not a port id.
  midi.ports = {Port(10, false, "MIDI in"), Port(11, true, "MIDI out"),
                Port(12, false, "another in"),
                Port(13, true, "A synthesizer with a description of more than thirty-one bytes")};
  midi.defaultPort = 13;
  ASSERT_TRUE(h.StartRunning());
  const moMusic::State& m = h.engine().music;
  EXPECT_EQ(m.PortCount, 2);
  EXPECT_EQ(m.DefaultPort, 1);
  EXPECT_EQ(m.Ports[0]->caps.id, 11u);
  // Exactly 31 characters are left of the longer description.
  EXPECT_EQ(m.Ports[1]->name, "A synthesizer with a descriptio");
  EXPECT_EQ(m.DirectMusicReady, 1);
  EXPECT_EQ(midi.synthPorts, std::vector<uint32_t>{13});
}

TEST(PortSearch, StopsAfterSixteenOutputPorts) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI sound font";
  Harness h(SettingsOnlyGame());
  auto& midi = h.platform().nullMidi();
  midi.ports.clear();
  for (uint32_t i = 0; i < 20; ++i) midi.ports.push_back(Port(100 + i, true, "out"));
  // Ids run from 100 to 119 and the sixteenth is 115, so the search is full before it meets this
  // one. With no default found, DefaultPort stays -1, no synthesizer is made and sound slot 0
  // stays free.
  midi.defaultPort = 117;  // the eighteenth: never reached
  ASSERT_TRUE(h.StartRunning());
  const moMusic::State& m = h.engine().music;
  EXPECT_EQ(m.PortCount, 16);
  EXPECT_EQ(m.DefaultPort, -1);
  EXPECT_EQ(m.DirectMusicReady, 0);
  EXPECT_FALSE(h.engine().sound.Slots[0].InUse);
}

TEST(PortSearch, APortThatCannotTellItsFormatGetsTheAskedOne) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI sound font";
  Harness h(SettingsOnlyGame());
  // The null port now reports no format of its own, so the voice must come out in the one asked
  // for: 22050 Hz, 8 bits, stereo.
  h.platform().nullMidi().formatUnknown = true;
  ASSERT_TRUE(h.StartRunning());
  Engine& e = h.engine();
  ASSERT_EQ(e.music.DirectMusicReady, 1);
  const platform::WaveFormat& f = e.sound.Slots[0].Voices[0]->Format();
  EXPECT_EQ(f.samplesPerSec, 22050u);
  EXPECT_EQ(f.bitsPerSample, 8);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(e.sound.Slots[0].BaseFrequency, 22050u);
  // The synthesizer renders into 8-bit samples as well.
  WriteGameFile(h, "music1.mid", OneNoteTune(300, 1000));
  moMusic::PlayMidi(e, "music1.mid", true);
  EXPECT_GT(Peak(h.platform().nullAudio().RenderMs(200)), kAudible);
}

TEST(PortSearch, APortIndexOutsideTheTableMakesNoPort) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI sound font";
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning());
  Engine& e = h.engine();
  // The value -2 lies below the accepted -1, index 1 lies just past the table of the null
  // platform's own ports, 16 is one past the largest possible table, and 1000 is far outside. Each
  // must return 0, while -1 still makes a port.
  for (int port : {-2, 1, 16, 1000})
    EXPECT_EQ(moMusic::CreateSynthPort(e, port, 2, 22, 8, 0), 0) << port;
  EXPECT_EQ(moMusic::CreateSynthPort(e, -1, 2, 22, 8, 0), 1);
}

}  // namespace
