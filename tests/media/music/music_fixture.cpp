/*
 * Builds test input in memory, MIDI files and a game description, and measures how loud the null
 * audio output gets. MidiFile turns a list of timed events into one track: each event is written
 * as a delta from the event before it, and the file header and track length go in front once the
 * track is complete. OneNoteTune is a short call of the same path. Envelope renders stretches of
 * sound through the harness and reduces them with Peak, so tests can compare loudness over time.
 */
#include "music_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "media/music/media_player_fixture.h"

namespace {

void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Collects 7-bit groups lowest first, then writes them highest first with the top bit set on all
// but the last byte. 200 becomes 0x81 0x48. The do loop makes 0 come out as one zero byte, and
// four groups hold at most 28 bits.
void VarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[4];
  int n = 0;
  do {
    bytes[n++] = v & 0x7F;
    v >>= 7;
  } while (v && n < 4);
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(bytes[i] | (i ? 0x80 : 0)));
}

// Rounds down, so 1 ms is 0 ticks and 300 ms is 288. The 32-bit product holds up to 4473924 ms.
uint32_t Ticks(uint32_t ms) { return ms * 960 / 1000; }

}  // namespace

std::vector<uint8_t> MidiFile(const std::vector<MidiEvent>& events, uint32_t endMs) {
  std::vector<uint8_t> track;
  uint32_t now = 0;
  // The delta is taken between rounded absolute times, so rounding does not add up over a long
  // tune. Times must not go backwards: the unsigned difference would wrap.
  auto put = [&](uint32_t atMs, const std::vector<uint8_t>& bytes) {
    uint32_t t = Ticks(atMs);
    VarLen(track, t - now);
    now = t;
    track.insert(track.end(), bytes.begin(), bytes.end());
  };
  put(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500000 us a beat
  for (const MidiEvent& ev : events) put(ev.atMs, ev.bytes);
  put(endMs, {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> file;
  for (char c : std::string("MThd")) file.push_back(uint8_t(c));
  Be32(file, 6);
  for (uint8_t b : {0, 0, 0, 1, 0x01, 0xE0}) file.push_back(b);  // format 0, 1 track, 480 a beat
  for (char c : std::string("MTrk")) file.push_back(uint8_t(c));
  // The length counts the track bytes, which is why the track is built before the header.
  Be32(file, static_cast<uint32_t>(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

std::vector<uint8_t> OneNoteTune(uint32_t noteMs, uint32_t endMs) {
  return MidiFile({{0, {0xC0, 0x00}}, {0, {0x90, 60, 110}}, {noteMs, {0x80, 60, 0}}}, endMs);
}

bool HaveSoundFont() { return std::filesystem::exists("/usr/share/sounds/sf2/TimGM6mb.sf2"); }

std::vector<std::filesystem::path> RealMidiFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error code a missing folder yields an empty list instead of an exception.
  for (const auto& entry :
       std::filesystem::directory_iterator("/usr/share/games/openttd/baseset/openmsx", ec))
    if (entry.path().extension() == ".mid") files.push_back(entry.path());
  // Directory order is unspecified, so sorting keeps runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}

int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  // Widened to int first, as the magnitude of -32768 does not fit in 16 bits.
  for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  return peak;
}

std::vector<int> Envelope(Harness& h, int chunks, uint32_t chunkMs) {
  std::vector<int> peaks;
  for (int i = 0; i < chunks; ++i)
    peaks.push_back(Peak(h.platform().nullAudio().RenderMs(chunkMs)));
  return peaks;
}

void WriteGameFile(Harness& h, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(h.folder() / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

gamedata::Game TunePlayingGame(const std::string& tune, bool loop, const std::string& files) {
  const std::string text = R"(
record 0 10100 320
record 0 10110 240
record 0 10200 0

scene 1
  events play.evt
  tune )" + tune + "\n" + files +
                           R"(
eventdata play.evt
  direct 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
  object
    script
      CmdFirstRunBranch 0 2
      CmdAudioPlay 0 0 )" + (loop ? "1" : "0") +
                           R"(
    end
end
)";
  gamedata::Game game;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(text, ".", game, &error)) << error;
  return game;
}
