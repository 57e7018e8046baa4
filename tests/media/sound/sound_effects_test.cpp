// Sound-effect slots: loading from RIFF files, Ogg files and resources, the round robin of
// voices, the reset of the current voice, and the volume, frequency and pan formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "common/bytes.h"
#include "media/sound/mo_sound.h"
#include "media/sound/ogg_file.h"
#include "media/sound/riff_wave.h"
#include "sound_fixture.h"

namespace {

// Runs from -7000 to 6993 in steps of 7, so no two samples are equal and a shifted or cut copy
// shows.
const std::vector<int16_t> kRamp = [] {
  std::vector<int16_t> v;
  for (int i = 0; i < 2000; ++i) v.push_back(int16_t(i * 7 - 7000));
  return v;
}();

class SoundEffects : public SoundTest {
 protected:
  // A one-second 22050 Hz mono sound in `voices` voices.
  int LoadRamp(int voices, const std::string& name = "ramp.wav", uint32_t rate = 22050) {
    std::vector<int16_t> samples(rate);
    // Wraps at 20000 to stay within 16 bits whatever the rate.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i % 20000);
    WriteFile(name, WavFile(1, rate, samples));
    return moSound::LoadObject(e(), name, voices);
  }
  bool Playing(int s, int v) { return slot(s).Voices[v]->IsPlaying(); }
  // Loads `file` as a 22050 Hz sound of one voice: its voice holds `samples`.
  void ExpectLoads(const std::vector<uint8_t>& file, const std::vector<uint8_t>& samples) {
    // Each call overwrites the same file and releases its slot at the end, so a long table of
    // cases does not use up the slots. The assertion below leaves only this helper, not the
    // calling test.
    WriteFile("case.wav", file);
    int s = moSound::LoadObject(e(), "case.wav", 1);
    ASSERT_GE(s, 0) << LastMessage();
    EXPECT_EQ(Contents(*slot(s).Voices[0]), samples);
    EXPECT_EQ(slot(s).BaseFrequency, 22050u);
    moSound::ReleaseObject(e(), s);
  }
};

TEST_F(SoundEffects, RiffLayoutsLoadTheSameSamples) {
  const auto fmt = FmtBody(1, 22050, 16);
  const auto data = Samples16(kRamp);
  // An INFO list with one ISFT entry of 3 bytes, "ab" and its zero, followed by a pad byte to
  // reach an even length.
  std::vector<uint8_t> listBody = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T',
                                   3,   0,   0,   0,   'a', 'b', 0,   0};
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"plain", RiffFile("WAVE", {{"fmt ", fmt}, {"data", data}})},
      {"LIST before fmt", RiffFile("WAVE", {{"LIST", listBody}, {"fmt ", fmt}, {"data", data}})},
      {"odd-sized chunks with pad bytes",
       RiffFile("WAVE", {{"junk", {1, 2, 3}}, {"fmt ", fmt}, {"odd ", {9}}, {"data", data}})},
      {"data before fmt", RiffFile("WAVE", {{"data", data}, {"fmt ", fmt}})},
      {"18-byte fmt", RiffFile("WAVE", {{"fmt ", FmtBody(1, 22050, 16, true)}, {"data", data}})},
      {"marked QAVE form", RiffFile("QAVE", {{"fmt ", fmt}, {"data", data}})},
  };
  // Each layout is checked twice, first at the parser and then through a full load into a voice.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> format, samples;
    ASSERT_TRUE(moSound::ParseRiffWave(c.file, format, samples));
    EXPECT_EQ(samples, data);
    // The parser gives the 18-byte form even where the file has a 16-byte format chunk. In the
    // block the channels are at offset 2, the rate at 4 and the count of extra bytes at 16.
    ASSERT_EQ(format.size(), moSound::kWaveFormatExSize);
    EXPECT_EQ(LoadU16(&format[2]), 1);
    EXPECT_EQ(LoadU32(&format[4]), 22050u);
    EXPECT_EQ(LoadU16(&format[16]), 0);  // no extra bytes

    ExpectLoads(c.file, data);
  }
  EXPECT_TRUE(boxes().empty());
}

// A format chunk of the extensible kind: the 18 bytes of a PCM one with the tag 0xFFFE, then
// `extra` bytes (22 in a whole one): valid bits, the channel mask and the subformat's GUID.
std::vector<uint8_t> ExtensibleFmt(uint16_t channels, uint16_t bits, uint16_t validBits,
                                   const std::array<uint8_t, 16>& subFormat, uint16_t extra = 22) {
  std::vector<uint8_t> b = FmtBody(channels, 22050, bits, true);
  StoreU16(&b[0], 0xFFFE);
  StoreU16(&b[16], extra);
  // Sized for a whole block first, so that all fields can be written whatever `extra` is. The
  // second resize then cuts or extends: 20 extra bytes lose the last two of the GUID, 24 add two
  // zeros, 0 leaves the plain 18 bytes.
  b.resize(18 + 22);
  StoreU16(&b[18], validBits);
  StoreU32(&b[20], channels == 2 ? 3 : 4);  // front left and right, or front centre
  std::copy(subFormat.begin(), subFormat.end(), b.begin() + 24);
  b.resize(18 + extra);
  return b;
}

// The two GUIDs differ only in their first byte, 1 for PCM and 3 for float; the rest is the common
// tail of wave subformats.
constexpr std::array<uint8_t, 16> kPcmGuid = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                              0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::array<uint8_t, 16> kFloatGuid = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// What many tools write for PCM in the extensible layout plays as the PCM it is; any other
// subformat, or a layout that does not hold together, is a format the device cannot play.
TEST_F(SoundEffects, ExtensibleFormatWithThePcmSubformatLoadsAsPcm) {
  // The same 4000 bytes serve all cases. They divide into whole frames of 1, 2 or 4 bytes, and the
  // comparison is on raw bytes, so the format does not change what is expected.
  const auto data = Samples16(kRamp);
  struct Case {
    const char* what;
    std::vector<uint8_t> fmt;
  } cases[] = {
      {"16-bit mono", ExtensibleFmt(1, 16, 16, kPcmGuid)},
      {"16-bit stereo", ExtensibleFmt(2, 16, 16, kPcmGuid)},
      {"8-bit mono", ExtensibleFmt(1, 8, 8, kPcmGuid)},
      {"12 valid bits in 16", ExtensibleFmt(1, 16, 12, kPcmGuid)},
      {"longer extra bytes", ExtensibleFmt(1, 16, 16, kPcmGuid, 24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectLoads(RiffFile("WAVE", {{"fmt ", c.fmt}, {"data", data}}), data);
  }
  EXPECT_TRUE(boxes().empty());

  // Each of these goes wrong in one place. The parser may pass them on, but the load must end in
  // the device's unsupported-format code with exactly one message.
  const Case refused[] = {
      {"float subformat", ExtensibleFmt(1, 16, 16, kFloatGuid)},
      {"extra bytes too few for the subformat", ExtensibleFmt(1, 16, 16, kPcmGuid, 20)},
      {"no extra bytes", ExtensibleFmt(1, 16, 16, kPcmGuid, 0)},
      {"more valid bits than the container", ExtensibleFmt(1, 16, 24, kPcmGuid)},
      {"no valid bits", ExtensibleFmt(1, 16, 0, kPcmGuid)},
      {"24-bit container", ExtensibleFmt(1, 24, 24, kPcmGuid)},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    WriteFile("ext.wav", RiffFile("WAVE", {{"fmt ", c.fmt}, {"data", data}}));
    size_t before = boxes().size();
    EXPECT_EQ(moSound::LoadObject(e(), "ext.wav", 1), -1);
    ASSERT_EQ(boxes().size(), before + 1);
    EXPECT_EQ(boxes().back().text, "サウンドバッファが生成できません:code:88780032");
  }
  EXPECT_FALSE(slot(0).InUse);
}

TEST_F(SoundEffects, BrokenRiffFilesAreRefused) {
  const auto fmt = FmtBody(1, 22050, 16);
  const auto data = Samples16(kRamp);
  auto truncated = RiffFile("WAVE", {{"fmt ", fmt}, {"data", data}});
  // The data chunk comes last, so the cut leaves its size claiming 10 bytes more than there are.
  truncated.resize(truncated.size() - 10);
  auto hugeChunk = RiffFile("WAVE", {{"junk", {1, 2}}, {"fmt ", fmt}, {"data", data}});
  // Offset 16 is the size of the first chunk, after the 12-byte RIFF header and the 4-byte chunk
  // name. Added to the chunk's start at 20 in 32 bits it would wrap to 4 and look as if it were
  // inside the file.
  StoreU32(&hugeChunk[16], 0xFFFFFFF0u);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"AVI form", RiffFile("AVI ", {{"fmt ", fmt}, {"data", data}})},
      {"not RIFF", {'R', 'I', 'F', 'X', 8, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"only a header", {'R', 'I', 'F', 'F'}},
      {"fmt shorter than 16 bytes", RiffFile("WAVE", {{"fmt ", {1, 0, 1, 0}}, {"data", data}})},
      {"no fmt", RiffFile("WAVE", {{"data", data}})},
      {"no data", RiffFile("WAVE", {{"fmt ", fmt}})},
      {"data cut short", truncated},
      {"chunk size beyond the file", hugeChunk},
  };
  for (const Case& c : cases) {
    // Both start with a byte in them, so finding them empty shows that a refusal clears its
    // outputs.
    std::vector<uint8_t> format{1}, samples{1};
    EXPECT_FALSE(moSound::ParseRiffWave(c.file, format, samples)) << c.what;
    EXPECT_TRUE(format.empty() && samples.empty()) << c.what;
  }
}

// A file that exists but is not a wave file is not reported as damaged: the load goes on to look
// for a program resource of that name, and the message is about the resource.
TEST_F(SoundEffects, AviFormFallsThroughToTheMissingResourceMessage) {
  WriteFile("movie.wav", RiffFile("AVI ", {{"fmt ", FmtBody(1, 22050, 16)}, {"data", {0, 0}}}));
  EXPECT_EQ(moSound::LoadObject(e(), "movie.wav", 1), -1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "WAVEリソースが見つかりません");
  EXPECT_FALSE(slot(0).InUse);
}

TEST_F(SoundEffects, LoadFailuresShowTheirMessages) {
  WriteFile("ok.wav", WavFile(1, 22050, kRamp));
  // Both files parse as RIFF; it is the making of the voice that fails, once for 24-bit samples
  // and once for a size of zero.
  WriteFile("deep.wav", RiffFile("WAVE", {{"fmt ", FmtBody(1, 22050, 24)}, {"data", {0, 0, 0}}}));
  WriteFile("empty.wav", RiffFile("WAVE", {{"fmt ", FmtBody(1, 22050, 16)}, {"data", {}}}));
  struct Case {
    std::string name;
    int voices;
    const char* message;
  } cases[] = {
      {"ok.wav", 11, "ミックス数が多過ぎます"},
      {"ok.wav", -11, "ミックス数が多過ぎます"},
      {std::string(31, 'a'), 1, "ファイル名またはリソース名が長すぎます"},
      {"missing.wav", 1, "WAVEリソースが見つかりません"},
      // The buffer failures carry the device's error code: a format it cannot play, a
      // size it refuses.
      {"deep.wav", 2, "サウンドバッファが生成できません:code:88780032"},
      {"empty.wav", 1, "サウンドバッファが生成できません:code:80070057"},
  };
  // The negative count is refused like the positive one, so the limit applies to its magnitude.
  // Each failure adds exactly one message box.
  for (const Case& c : cases) {
    size_t before = boxes().size();
    EXPECT_EQ(moSound::LoadObject(e(), c.name, c.voices), -1) << c.name;
    ASSERT_EQ(boxes().size(), before + 1) << c.name;
    EXPECT_EQ(boxes().back().text, c.message) << c.name;
  }
  // A failed load leaves its slot free, with no voice left behind.
  EXPECT_FALSE(slot(0).InUse);
  // A free slot has a voice count of 1, not 0.
  EXPECT_EQ(slot(0).VoiceCount, 1);
  for (auto& v : slot(0).Voices) EXPECT_FALSE(v);
}

TEST_F(SoundEffects, VoicesMadeBeforeAFailingOneAreReleased) {
  WriteFile("ok.wav", WavFile(1, 22050, kRamp));
  // Two voices are made and the third fails with the out-of-memory code. The mixer's buffer count
  // of 0 shows that the first two were given back.
  out().buffersBeforeFailure = 2;
  EXPECT_EQ(moSound::LoadObject(e(), "ok.wav", 3), -1);
  EXPECT_EQ(LastMessage(), "サウンドバッファが生成できません:code:8007000E");
  EXPECT_EQ(out().mixer().BufferCount(), 0u);
  EXPECT_FALSE(slot(0).InUse);
  EXPECT_EQ(slot(0).VoiceCount, 1);

  std::error_code ec;
  // The error code keeps a missing sound theme from throwing; the stream part of the test is then
  // left out.
  std::filesystem::copy_file("/usr/share/sounds/freedesktop/stereo/bell.oga",
                             dir_.path() / "bell.oga", ec);
  if (!std::filesystem::exists(dir_.path() / "bell.oga")) return;
  std::unique_ptr<moSound::StreamBlock> block;
  // The same rule for streams: the first of two voices is made, the second fails.
  out().buffersBeforeFailure = 1;
  EXPECT_EQ(moSound::LoadObjectOgg(e(), "bell.oga", block, 2), -1);
  EXPECT_EQ(LastMessage(), "サウンドバッファが生成できません:code:8007000E");
  EXPECT_EQ(out().mixer().BufferCount(), 0u);
  EXPECT_FALSE(slot(0).InUse);
  // A negative value turns the failure off. The load then gets slot 0, which shows that the failed
  // ones gave it back.
  out().buffersBeforeFailure = -1;
  EXPECT_EQ(moSound::LoadObjectOgg(e(), "bell.oga", block, 2), 0);
  EXPECT_EQ(out().mixer().BufferCount(), 2u);
}

TEST_F(SoundEffects, SeventyFirstSoundFindsNoSlot) {
  WriteFile("ok.wav", WavFile(1, 22050, kRamp));
  // Loads take the lowest free slot, so the i-th load returns i. This is also why releasing slot 5
  // in the full table makes the next load return 5.
  for (int i = 0; i < moSound::kSlotCount; ++i) ASSERT_EQ(moSound::LoadObject(e(), "ok.wav", 1), i);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(moSound::LoadObject(e(), "ok.wav", 1), -1);
  EXPECT_EQ(LastMessage(), "オブジェクト数が多過ぎます");
  moSound::ReleaseObject(e(), 5);
  EXPECT_EQ(moSound::LoadObject(e(), "ok.wav", 1), 5);
}

// 26 characters and the 4 of the extension make 30; names of 31 are refused.
TEST_F(SoundEffects, ThirtyByteNameIsTheLongestAccepted) {
  std::string name(26, 'n');
  name += ".wav";
  WriteFile(name, WavFile(1, 22050, kRamp));
  int s = moSound::LoadObject(e(), name, 1);
  ASSERT_GE(s, 0) << LastMessage();
  EXPECT_EQ(slot(s).Name, name);
}

TEST_F(SoundEffects, ThreeVoicesPlayedFourTimesGoRoundRobin) {
  int s = LoadRamp(3);
  ASSERT_GE(s, 0);
  EXPECT_EQ(slot(s).VoiceCount, 3);
  EXPECT_EQ(slot(s).ResetArmed, 0);
  std::vector<int> order;
  for (int i = 0; i < 4; ++i) {
    // Read before the play, so it is the voice this play will use; the play then steps it on.
    order.push_back(slot(s).CurrentVoice);
    moSound::Play(e(), s, -1);
    // 4410 output frames are a tenth of a second, which moves a 22050 Hz voice on by 2205 frames
    // of 2 bytes.
    out().Render(4410);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
  for (int v = 0; v < 3; ++v) EXPECT_TRUE(Playing(s, v));
  // The fourth play started voice 0 again from its beginning.
  EXPECT_EQ(slot(s).Voices[0]->CurrentPosition(), 2205u * 2);
  // Voice 1 was started by the second play and has run for three of the four renders.
  EXPECT_EQ(slot(s).Voices[1]->CurrentPosition(), 3 * 2205u * 2);
}

TEST_F(SoundEffects, CurrentVoicePlayResetsOnceAndDrawsOneNumber) {
  int s = LoadRamp(3);
  ASSERT_GE(s, 0);
  // All three parameters are moved off their defaults on all voices, so that the reset has
  // something to undo.
  moSound::SetFrequency(e(), s, 50, -1);
  moSound::SetPan(e(), s, 3000, -1);
  moSound::SetVolume(e(), s, 2000, -1);

  // A copy of the engine's generator, stepped by hand. Equal states show how many numbers the
  // engine drew, which a look at the drawn values would not.
  Random expected = e().random;
  expected.Next();
  moSound::Play(e(), s, -2);
  EXPECT_EQ(e().random.State(), expected.State());
  EXPECT_EQ(slot(s).ResetArmed, 1);
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(slot(s).VoiceFrequency[v], 22050u);
    EXPECT_EQ(slot(s).Voices[v]->Frequency(), 22050u);
    EXPECT_EQ(slot(s).VoicePan[v], 0);
    // The reset volume follows the master volume, here 0.9, and is cut to -1001 as in the volume
    // cases further down.
    EXPECT_EQ(slot(s).VoiceVolume[v], -1001);
    EXPECT_EQ(slot(s).Voices[v]->Volume(), -1001);
  }
  // Already reset: the next current-voice plays leave the generator alone.
  moSound::Play(e(), s, -2);
  moSound::PlayLoop(e(), s, -2);
  EXPECT_EQ(e().random.State(), expected.State());
  // Stopping all voices arms it again.
  moSound::Stop(e(), s, -1);
  EXPECT_EQ(slot(s).ResetArmed, 0);
  moSound::Play(e(), s, -2);
  expected.Next();
  EXPECT_EQ(e().random.State(), expected.State());
}

// The magnitude gives the number of voices and the sign marks the sound as exempt from the reset.
// Its ResetArmed of -1 survives a stop, where 1 would go back to 0.
TEST_F(SoundEffects, NegativeVoiceCountIsNeverReset) {
  int s = LoadRamp(-4);
  ASSERT_GE(s, 0);
  EXPECT_EQ(slot(s).VoiceCount, 4);
  EXPECT_EQ(slot(s).ResetArmed, -1);
  moSound::SetPan(e(), s, 500, -1);
  uint32_t before = e().random.State();
  // No number is drawn and the pan of 500 stays. Five plays over four voices leave the current
  // voice at 5 mod 4, which is 1.
  for (int i = 0; i < 5; ++i) moSound::Play(e(), s, -2);
  EXPECT_EQ(e().random.State(), before);
  EXPECT_EQ(slot(s).VoicePan[0], 500);
  EXPECT_EQ(slot(s).CurrentVoice, 1);
  moSound::Stop(e(), s, -1);
  EXPECT_EQ(slot(s).ResetArmed, -1);
}

// With one voice the round robin has nowhere to go, so the second play starts voice 0 again.
TEST_F(SoundEffects, ZeroVoicesCountAsOne) {
  int s = LoadRamp(0);
  ASSERT_GE(s, 0);
  EXPECT_EQ(slot(s).VoiceCount, 1);
  moSound::Play(e(), s, -1);
  moSound::Play(e(), s, -1);
  EXPECT_EQ(slot(s).CurrentVoice, 0);
  EXPECT_TRUE(Playing(s, 0));
}

TEST_F(SoundEffects, VolumeFormulas) {
  int s = LoadRamp(1);
  ASSERT_GE(s, 0);
  // The result is value times master, cut to a whole number, minus 10000, and held within -10000
  // and 0. The float 0.9 lies a little below nine tenths, so 5000 gives 4499 and then -5501 rather
  // than -5500. The extreme values check that the arithmetic does not overflow before it is
  // limited.
  struct Case {
    float master;
    int value;
    int32_t expected;
  } cases[] = {
      {0.9f, 5000, -5501}, {0.9f, 10000, -1001}, {0.5f, 5000, -7500},  {0.9f, 0, -10000},
      {0.9f, 20000, 0},    {1.0f, -5, -10000},   {0.9f, INT32_MAX, 0}, {0.9f, INT32_MIN, -10000},
  };
  for (const Case& c : cases) {
    e().script.sSndVol = c.master;
    moSound::SetVolume(e(), s, c.value, 0);
    EXPECT_EQ(slot(s).VoiceVolume[0], c.expected) << c.master << " " << c.value;
    EXPECT_EQ(slot(s).Voices[0]->Volume(), c.expected) << c.master << " " << c.value;
  }
  // A reset uses the full 10000 times the master: 0.5 gives 5000 - 10000, which is -5000.
  struct Reset {
    float master;
    int32_t expected;
  } resets[] = {{0.9f, -1001}, {0.5f, -5000}, {1.0f, 0}, {0.0f, -10000}};
  for (const Reset& r : resets) {
    e().script.sSndVol = r.master;
    moSound::ResetVolume(e(), s, -1);
    EXPECT_EQ(slot(s).VoiceVolume[0], r.expected) << r.master;
  }
}

TEST_F(SoundEffects, MasterVolumeAboveOneIsRefusedOnReset) {
  // "-vs 150": the reset volume comes out above 0; the buffer refuses it and keeps what it had.
  int s = LoadRamp(1);
  ASSERT_GE(s, 0);
  e().script.sSndVol = 1.5f;
  // 4000 times 1.5 is 6000, less 10000 is -4000.
  moSound::SetVolume(e(), s, 4000, -1);
  EXPECT_EQ(slot(s).Voices[0]->Volume(), -4000);
  moSound::ResetVolume(e(), s, -1);
  // Unlike SetVolume, the reset does not limit its result: 15000 - 10000 is 5000. The slot records
  // that value while the buffer keeps -4000, so after a refusal the two differ.
  EXPECT_EQ(slot(s).VoiceVolume[0], 5000);
  EXPECT_EQ(slot(s).Voices[0]->Volume(), -4000);
}

TEST_F(SoundEffects, FrequencyAndPanFormulas) {
  int s22 = LoadRamp(1, "a.wav", 22050);
  int s11 = LoadRamp(1, "b.wav", 11025);
  ASSERT_GE(s22, 0);
  ASSERT_GE(s11, 0);
  // The value counts in steps of 100 Hz from the sound's own rate, and the result is held within
  // 100 and 100000. 22050 - 10000 is 12050; 11025 - 30000 falls below the range and becomes 100.
  // The INT32 limits must end at the same bounds and not wrap round.
  struct Case {
    int slot;
    int value;
    uint32_t expected;
  } cases[] = {
      {s22, -100, 12050}, {s11, -300, 100},         {s22, 1000, 100000},
      {s22, 0, 22050},    {s22, INT32_MAX, 100000}, {s22, INT32_MIN, 100},
  };
  for (const Case& c : cases) {
    moSound::SetFrequency(e(), c.slot, c.value, -1);
    EXPECT_EQ(slot(c.slot).VoiceFrequency[0], c.expected) << c.value;
    EXPECT_EQ(slot(c.slot).Voices[0]->Frequency(), c.expected) << c.value;
  }
  // Pan is taken as it is and only limited to 10000 on either side.
  struct Pan {
    int value;
    int32_t expected;
  } pans[] = {{-20000, -10000}, {20000, 10000}, {-300, -300}, {INT32_MIN, -10000}};
  for (const Pan& p : pans) {
    moSound::SetPan(e(), s22, p.value, 0);
    EXPECT_EQ(slot(s22).VoicePan[0], p.expected);
    EXPECT_EQ(slot(s22).Voices[0]->Pan(), p.expected);
  }
}

TEST_F(SoundEffects, UnknownSlotsAndVoicesAreIgnored) {
  int s = LoadRamp(2);
  ASSERT_GE(s, 0);
  int unused = s + 1;
  // The negative values that mean something as a voice, a slot that is in the table but free, the
  // first index past the table, and the extremes.
  for (int bad : {-1, -2, unused, moSound::kSlotCount, INT32_MAX, INT32_MIN}) {
    moSound::Play(e(), bad, -1);
    moSound::PlayLoop(e(), bad, 0);
    moSound::Stop(e(), bad, -1);
    moSound::SetVolume(e(), bad, 100, -1);
    moSound::ResetVolume(e(), bad, -1);
    moSound::SetFrequency(e(), bad, 10, -1);
    moSound::SetPan(e(), bad, 10, -1);
    moSound::ReleaseObject(e(), bad);
  }
  // The sound has voices 0 and 1, so 2 is the first one it lacks; the larger ones go on to indexes
  // far past the voice arrays.
  for (int voice : {2, 9, 10, INT32_MAX}) {
    moSound::Play(e(), s, voice);
    moSound::Stop(e(), s, voice);
    moSound::SetVolume(e(), s, 100, voice);
    moSound::SetPan(e(), s, 100, voice);
    moSound::SetFrequency(e(), s, 100, voice);
  }
  EXPECT_FALSE(Playing(s, 0));
  EXPECT_FALSE(Playing(s, 1));
  // Compares the whole array, so a pan stored for voice 2 would show although that voice does not
  // exist.
  EXPECT_EQ(slot(s).VoicePan, (std::array<int32_t, moSound::kMaxVoices>{}));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(SoundEffects, StopRewindsAndReleaseFreesTheSlot) {
  int s = LoadRamp(2);
  ASSERT_GE(s, 0);
  // Names voice 1 directly, outside the round robin.
  moSound::PlayLoop(e(), s, 1);
  out().Render(1000);
  EXPECT_TRUE(Playing(s, 1));
  moSound::Stop(e(), s, 1);
  EXPECT_FALSE(Playing(s, 1));
  EXPECT_EQ(slot(s).Voices[1]->CurrentPosition(), 0u);

  moSound::SetPan(e(), s, 100, -1);
  moSound::ReleaseObject(e(), s);
  EXPECT_FALSE(slot(s).InUse);
  EXPECT_TRUE(slot(s).Name.empty());
  // Releasing brings the slot back to its unused state: one voice counted, no name, no base rate,
  // pan at 0 and no buffer held.
  EXPECT_EQ(slot(s).VoiceCount, 1);
  EXPECT_EQ(slot(s).BaseFrequency, 0u);
  EXPECT_EQ(slot(s).VoicePan[0], 0);
  EXPECT_FALSE(slot(s).Voices[0]);

  // Lands in slot 0 again, so the layer is shut down with a sound still loaded and has to release
  // it itself.
  ASSERT_GE(LoadRamp(1), 0);
  moSound::Release(e());
  EXPECT_FALSE(e().sound.Ready);
  EXPECT_FALSE(slot(0).InUse);
  // After shutdown a load fails quietly: the file exists, but no message is shown when the layer
  // is not ready.
  EXPECT_EQ(moSound::LoadObject(e(), "ramp.wav", 1), -1);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(SoundEffects, PlaysAtTheSetParametersInTheMix) {
  // A constant signal at the output's own rate: each frame has the same value, so the gain can be
  // read from a single one.
  WriteFile("dc.wav", WavFile(1, 44100, std::vector<int16_t>(44100, 20000)));
  int s = moSound::LoadObject(e(), "dc.wav", 1);
  ASSERT_GE(s, 0);
  e().script.sSndVol = 1.0f;
  moSound::SetVolume(e(), s, 9400, -1);  // -600
  moSound::SetPan(e(), s, -10000, -1);
  moSound::Play(e(), s, -1);
  auto mix = out().Render(100);
  // Volume is in hundredths of a decibel: -600 is -6 dB, and 10 to the power -6/20 is 0.501.
  // Indexes 20 and 21 are the left and right samples of frame 10; with the pan at full left the
  // right one is exactly 0.
  EXPECT_NEAR(mix[20] / 20000.0, 0.501, 0.001);
  EXPECT_EQ(mix[21], 0);
}

TEST_F(SoundEffects, GlobalFocusOnlyWithNoStop) {
  for (bool noStop : {false, true}) {
    SCOPED_TRACE(noStop);
    // The two runs differ in the bit of value 2. It is set before the load, and with it the sound
    // goes on while the application is inactive.
    e().shell.WindowFlags = noStop ? 3 : 1;
    std::string name = noStop ? "g.wav" : "l.wav";
    WriteFile(name, WavFile(1, 44100, std::vector<int16_t>(4410, 1234)));
    int s = moSound::LoadObject(e(), name, 1);
    ASSERT_GE(s, 0);
    moSound::SetAppActive(e(), false);
    moSound::PlayLoop(e(), s, 0);
    auto mix = out().Render(10);
    EXPECT_EQ(mix[10], noStop ? 1234 : 0);
    moSound::Stop(e(), s, -1);
    // Made active again, so the next round starts from the same state.
    moSound::SetAppActive(e(), true);
  }
}

TEST_F(SoundEffects, ProgramResourceComesAfterTheFiles) {
  std::vector<uint8_t> image = WavFile(1, 11025, kRamp);
  // Stored in capitals and asked for in small letters: the name's case does not matter when a
  // resource is looked up.
  e().sound.Resources["BEEP"] = image;
  int s = moSound::LoadObject(e(), "beep", 1);
  ASSERT_GE(s, 0) << LastMessage();
  EXPECT_EQ(Contents(*slot(s).Voices[0]), Samples16(kRamp));
  EXPECT_EQ(slot(s).BaseFrequency, 11025u);

  // A file of that name wins.
  WriteFile("beep", WavFile(1, 22050, {1, 2, 3, 4}));
  int f = moSound::LoadObject(e(), "beep", 1);
  ASSERT_GE(f, 0);
  EXPECT_EQ(slot(f).BaseFrequency, 22050u);

  // A resource image whose data size runs past its end is no resource.
  StoreU32(&image[40], 0x7FFFFFFF);
  e().sound.Resources["BAD"] = image;
  EXPECT_EQ(moSound::LoadObject(e(), "bad", 1), -1);
  EXPECT_EQ(LastMessage(), "WAVEリソースが見つかりません");
}

TEST(SoundLayer, NotReadyDoesNothing) {
  TempDir dir;
  platform::NullPlatform p(dir.path());
  Engine e(p);
  // Init has not been called, so loads return -1 and the other calls return without effect, all
  // without a message box.
  EXPECT_EQ(moSound::LoadObject(e, "x.wav", 1), -1);
  std::unique_ptr<moSound::StreamBlock> block;
  EXPECT_EQ(moSound::LoadObjectOgg(e, "x.ogg", block, 1), -1);
  moSound::Play(e, 0, -1);
  moSound::Release(e);
  EXPECT_TRUE(p.nullDialog().boxes.empty());
}

TEST(SoundLayer, NoOutputAtAllStaysNotReady) {
  TempDir dir;
  platform::NullPlatform p(dir.path());
  // Taken away before the engine is made. Init still returns 0, so a machine without sound is not
  // an error; Ready is what tells the two cases apart.
  p.audio.reset();
  Engine e(p);
  EXPECT_EQ(moSound::Init(e), 0);
  EXPECT_FALSE(e.sound.Ready);
}

TEST_F(SoundEffects, EveryRealWavFileLoads) {
  auto files = LinkAll("/usr/share/sounds/alsa", ".wav");
  if (files.empty()) GTEST_SKIP() << "needs alsa-utils";
  for (const auto& [name, real] : files) {
    int s = moSound::LoadObject(e(), name, 1);
    ASSERT_GE(s, 0) << real << ": " << LastMessage();
    EXPECT_GT(slot(s).Voices[0]->Size(), 1000u) << real;
    EXPECT_EQ(slot(s).BaseFrequency, slot(s).Voices[0]->Format().samplesPerSec) << real;
    // Frees the slot in each round, as the folder may hold more files than there are slots.
    moSound::ReleaseObject(e(), s);
  }
}

TEST_F(SoundEffects, EveryRealOggFileDecodesWhole) {
  auto files = LinkAll("/usr/share/sounds/freedesktop/stereo", ".oga");
  if (files.empty()) GTEST_SKIP() << "needs sound-theme-freedesktop";
  for (const auto& [name, real] : files) {
    // Two voices, so that the comparison below can be made on the second one: it must hold the
    // whole sound as the first does.
    int s = moSound::LoadObject(e(), name, 2);
    ASSERT_GE(s, 0) << real << ": " << LastMessage();

    moSound::OggFile ogg;
    ASSERT_TRUE(ogg.Open(real));
    std::vector<uint8_t> chunk(4096);
    std::vector<uint8_t> all;
    for (long n; (n = ogg.Read(chunk.data(), 4096)) > 0;)
      all.insert(all.end(), chunk.begin(), chunk.begin() + n);
    // PcmTotal counts frames, so it is multiplied by the channels and by 2 bytes a sample. This
    // checks the reference decode itself before the voice is compared with it.
    EXPECT_EQ(all.size(), uint64_t(ogg.PcmTotal()) * ogg.Channels() * 2) << real;
    EXPECT_EQ(Contents(*slot(s).Voices[1]), all) << real;
    EXPECT_EQ(slot(s).BaseFrequency, ogg.Rate()) << real;
    EXPECT_EQ(slot(s).Voices[0]->Format().channels, ogg.Channels()) << real;
    moSound::ReleaseObject(e(), s);
  }
}

}  // namespace
