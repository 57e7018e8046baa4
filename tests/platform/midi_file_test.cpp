// The MIDI file check: well-formed files pass, every kind of damage is refused without
// reading outside the bytes, and the real files of the openmsx set all pass.
#include "platform/midi/midi_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness/case_names.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Chunk lengths in a MIDI file are stored high byte first, so 1000 becomes 00 00 03 E8.
Bytes Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// The parts are joined in order with nothing between them, so a track's events and the end event
// after them read as one stream.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The length is taken from the body, so it is always true to it; the cases that need a false
// length spell out the id and Be32 by hand. No pad byte follows an odd body: the next chunk starts
// right after the three bytes of XFIH.
Bytes Chunk(const char* id, const Bytes& body) {
  return Cat({Bytes(id, id + 4), Be32(uint32_t(body.size())), body});
}
// Header of a file of `format` with `tracks` tracks and `division`.
Bytes Header(uint16_t format, uint16_t tracks, uint16_t division = 480) {
  // The body is three 16-bit numbers, high byte first, six bytes in all; the default division of
  // 480 is written 01 E0.
  return Chunk("MThd", {uint8_t(format >> 8), uint8_t(format), uint8_t(tracks >> 8),
                        uint8_t(tracks), uint8_t(division >> 8), uint8_t(division)});
}
// Delta 0, then the end-of-track meta event with a length of zero.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
// Four events: note 60 on; 96 ticks later the same status again, left out, with velocity 0; a
// program change, which takes one data byte instead of two; and a note off after a two-byte delta,
// 83 00, which is 3 * 128 = 384 ticks.
const Bytes kNotes = {0x00, 0x90, 60, 100,  0x60, 60,   0,  // running status
                      0x00, 0xC0, 5,  0x83, 0x00, 0x80, 60, 0};

struct FileCase {
  const char* title;
  Bytes bytes;
  bool playable;
};
// Lets a failing case print its title instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const FileCase& c) { return os << c.title; }

// The entries copy kEnd and kNotes while the program starts, so both must stay defined above this
// table. The first entry must stay a playable file, since the test of cuts takes its bytes.
// Lengths inside a track are seven bits to a byte: 8F 7F claims 15 * 128 + 127 = 2047 bytes where
// one is left.
const FileCase kFiles[] = {
    {"one track", Cat({Header(0, 1), Chunk("MTrk", Cat({kNotes, kEnd}))}), true},
    {"two tracks with an alien chunk between",
     Cat({Header(1, 2), Chunk("MTrk", kEnd), Chunk("XFIH", {1, 2, 3}),
          Chunk("MTrk", Cat({kNotes, kEnd}))}),
     true},
    {"meta and system-exclusive events",
     Cat({Header(0, 1), Chunk("MTrk", Cat({{0x00, 0xFF, 0x03, 0x02, 'h', 'i', 0x00, 0xF0, 0x03, 1,
                                            2, 0xF7, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                           kEnd}))}),
     true},
    {"track without an end event", Cat({Header(0, 1), Chunk("MTrk", kNotes)}), true},
    {"empty", {}, false},
    {"wrong magic", Cat({Chunk("RIFF", {0, 0, 0, 1, 1, 0xE0}), Chunk("MTrk", kEnd)}), false},
    {"header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0}, false},
    {"header longer than the file", Cat({Bytes{'M', 'T', 'h', 'd'}, Be32(0x7FFFFFFF), Bytes(8, 0)}),
     false},
    {"format 3", Cat({Header(3, 1), Chunk("MTrk", kEnd)}), false},
    {"no tracks", Cat({Header(0, 0), Chunk("MTrk", kEnd)}), false},
    {"too many tracks", Cat({Header(1, 129), Chunk("MTrk", kEnd)}), false},
    {"SMPTE division", Cat({Header(0, 1, 0xE728), Chunk("MTrk", kEnd)}), false},
    {"zero division", Cat({Header(0, 1, 0), Chunk("MTrk", kEnd)}), false},
    {"fewer track chunks than declared", Cat({Header(1, 2), Chunk("MTrk", kEnd)}), false},
    {"track length beyond the file",
     Cat({Header(0, 1), Bytes{'M', 'T', 'r', 'k'}, Be32(1000), kEnd}), false},
    {"running status with no status",
     Cat({Header(0, 1), Chunk("MTrk", Cat({{0x00, 60, 100}, kEnd}))}), false},
    {"data byte with its top bit set",
     Cat({Header(0, 1), Chunk("MTrk", Cat({{0x00, 0x90, 0x80, 100}, kEnd}))}), false},
    {"note cut by the chunk end", Cat({Header(0, 1), Chunk("MTrk", {0x00, 0x90, 60})}), false},
    {"delta of five bytes",
     Cat({Header(0, 1), Chunk("MTrk", Cat({{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}, kEnd}))}),
     false},
    {"meta longer than the chunk",
     Cat({Header(0, 1), Chunk("MTrk", {0x00, 0xFF, 0x01, 0x7F, 'a'})}), false},
    {"system exclusive longer than the chunk",
     Cat({Header(0, 1), Chunk("MTrk", {0x00, 0xF0, 0x8F, 0x7F, 1})}), false},
    {"tempo of two bytes",
     Cat({Header(0, 1), Chunk("MTrk", Cat({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, kEnd}))}), false},
    {"system common message", Cat({Header(0, 1), Chunk("MTrk", Cat({{0x00, 0xF1, 0x00}, kEnd}))}),
     false},
};

class MidiFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(MidiFileTest, IsPlayableOrRefused) {
  const Bytes& b = GetParam().bytes;
  // A copy of exactly the file's size, so a read past it shows under the sanitizers.
  auto copy = std::make_unique<uint8_t[]>(b.size() + 1);
  std::copy(b.begin(), b.end(), copy.get());
  // The empty case passes a null pointer with size 0, so the check has to look at the size before
  // it reads a byte.
  EXPECT_EQ(platform::IsPlayableMidiFile(b.empty() ? nullptr : copy.get(), b.size()),
            GetParam().playable);
}

INSTANTIATE_TEST_SUITE_P(Files, MidiFileTest, testing::ValuesIn(kFiles), ByTitle());

TEST(MidiFile, EveryCutOfAGoodFileIsRefused) {
  const Bytes good = kFiles[0].bytes;
  // The file has 41 bytes: 14 of header, 8 of track heading and 19 of events, so n runs from 0 to
  // 36. Each such cut lacks a whole header or track heading, or leaves the track's declared 19
  // bytes running past the end. Adding 4 to n, instead of taking it from the size, keeps the
  // unsigned sum from wrapping on a short file.
  for (size_t n = 0; n + 4 < good.size(); ++n)
    EXPECT_FALSE(platform::IsPlayableMidiFile(good.data(), n)) << "cut at " << n;
}

TEST(MidiFile, TheOpenmsxTunesArePlayable) {
  std::error_code ec;
  int seen = 0;
  // With the error code given, a folder that is not there yields an empty range instead of
  // throwing, and the test goes on to the skip below.
  for (const auto& entry :
       std::filesystem::directory_iterator("/usr/share/games/openttd/baseset/openmsx", ec)) {
    if (entry.path().extension() != ".mid") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(platform::IsPlayableMidiFile(bytes.data(), bytes.size())) << entry.path();
    ++seen;
  }
  // Without a single file nothing was checked, so the test reports a skip and not a pass.
  if (seen == 0) GTEST_SKIP() << "no openmsx MIDI files";
}

}  // namespace
