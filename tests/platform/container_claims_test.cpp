// The sample tables of QuickTime and MPEG-4 files, weighed before FFmpeg allocates what they
// claim: long honest films and tunes pass, claims that the file cannot hold do not.
#include "platform/media/container_claims.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness/sparse_file.h"
#include "harness/temp_dir.h"

namespace {

// A box: its tag and body, the size written in front.
struct Box {
  std::string tag;
  std::vector<uint8_t> body;
};

void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (24 - 8 * i)));
}

std::vector<uint8_t> Bytes(const Box& box) {
  std::vector<uint8_t> out;
  Be32(out, uint32_t(8 + box.body.size()));
  out.insert(out.end(), box.tag.begin(), box.tag.end());
  out.insert(out.end(), box.body.begin(), box.body.end());
  return out;
}

Box Container(const std::string& tag, const std::vector<Box>& children) {
  Box box{tag, {}};
  for (const Box& c : children) {
    auto b = Bytes(c);
    box.body.insert(box.body.end(), b.begin(), b.end());
  }
  return box;
}

// A full box: version and flags 0, then the words.
Box Full(const std::string& tag, const std::vector<uint32_t>& words) {
  Box box{tag, {0, 0, 0, 0}};
  for (uint32_t w : words) Be32(box.body, w);
  return box;
}

// What one track's tables say.
struct Tables {
  const char* handler;  // "vide" or "soun"
  uint32_t sampleSize;  // 0: a table of sizes, one word a sample, held in full
  uint32_t samples;
  uint32_t timeDelta;  // of the one run of the time table
  uint32_t perChunk;   // samples a chunk, in the one run of chunks
  uint32_t chunks;
};

Box Track(const Tables& t) {
  std::vector<uint32_t> sizes = {t.sampleSize, t.samples};
  if (t.sampleSize == 0) sizes.resize(2 + t.samples, 100);
  std::vector<uint32_t> offsets = {t.chunks};
  offsets.resize(1 + t.chunks, 4096);
  std::string handler = t.handler;
  uint32_t type = uint32_t(handler[0]) << 24 | uint32_t(handler[1]) << 16 |
                  uint32_t(handler[2]) << 8 | uint32_t(handler[3]);
  // QuickTime puts a data handler (of another type) into "minf" after the media's own.
  return Container(
      "trak",
      {Container(
          "mdia",
          {Full("hdlr", {0, type, 0, 0, 0}),
           Container("minf", {Full("hdlr", {0x64686c72, 0x616c6973, 0, 0, 0}),
                              Container("stbl", {
                                                    Full("stts", {1, t.samples, t.timeDelta}),
                                                    Full("stsc", {1, 1, t.perChunk, 1}),
                                                    Full("stsz", sizes),
                                                    Full("stco", offsets),
                                                })})})});
}

struct Case {
  const char* name;
  std::vector<Box> boxes;  // at the start of the file
  uint64_t size;           // the file's size, the rest a hole (its sample data)
  bool fits;
};

Box Moov(const std::vector<Tables>& tracks) {
  std::vector<Box> traks;
  for (const Tables& t : tracks) traks.push_back(Track(t));
  return Container("moov", traks);
}

Box Fragment(uint32_t samples) {
  return Container("moof", {Container("traf", {Full("trun", {samples})})});
}

TEST(SampleTables, HonestFilmsAndTunesFitAndClaimsTheFileCannotHoldDoNot) {
  const uint64_t k180KB = 180 << 10;
  const Case cases[] = {
      // Ten minutes of 44.1 kHz stereo PCM, a second a chunk, four bytes a frame.
      {"long PCM tune", {Moov({{"soun", 4, 26460000, 1, 44100, 600}})}, uint64_t(106) << 20, true},
      // An hour of pictures at 30 a second, each its size in the table, with AAC sound.
      {"hour-long film",
       {Moov({{"vide", 0, 108000, 1000, 30, 3600}, {"soun", 0, 168750, 1024, 47, 3600}})},
       uint64_t(900) << 20,
       true},
      {"88 million one-byte pictures in 180 KB",
       {Moov({{"vide", 1, 88000000, 1, 88000000, 1}})},
       k180KB,
       false},
      {"88 million sound frames in 180 KB",
       {Moov({{"soun", 1, 88000000, 1, 88000000, 1}})},
       k180KB,
       false},
      {"sound chunks each claiming four billion frames",
       {Moov({{"soun", 1, 1000, 1, 0xFFFFFFF0u, 100}})},
       k180KB,
       false},
      // Each track under the cap of one allocation, together far beyond one open.
      {"forty tracks of two million one-byte pictures",
       {Moov(std::vector<Tables>(40, {"vide", 1, 2000000, 1, 2000000, 1}))},
       uint64_t(200) << 20,
       false},
      {"fragments of a hundred million samples without fields",
       {Moov({{"vide", 0, 0, 1, 1, 0}}), Fragment(50000000), Fragment(50000000)},
       k180KB,
       false},
      {"not a QuickTime file", {Box{"RIFF", std::vector<uint8_t>(64, 0)}}, k180KB, true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<uint8_t> head;
    for (const Box& b : c.boxes) {
      auto bytes = Bytes(b);
      head.insert(head.end(), bytes.begin(), bytes.end());
    }
    auto path = dir.path() / "film.mov";
    ASSERT_TRUE(WriteSparseFile(path, std::max<uint64_t>(c.size, head.size()), head)) << c.name;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::SampleTablesFit(fd, std::max<uint64_t>(c.size, head.size())), c.fits)
        << c.name;
    close(fd);
  }
}

}  // namespace
