#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// How a test film's pictures are coded, and the layout its encoder is given.
enum class FilmCodec {
  MotionJpeg,  // full-range YUV 4:2:0, in an AVI
  MsVideo1,    // 16-bit RGB, in an AVI
  Rpza,        // 16-bit RGB, in a QuickTime file
  Smc,         // 8-bit palette, in a QuickTime file
  H264TenBit,  // 10-bit limited-range YUV 4:2:0, in a QuickTime file
};

// Films that tests write themselves with FFmpeg's own encoders: pictures each of one colour,
// at `fps` pictures a second, with a 16-bit PCM track of a sine tone (or none).
struct TestFilm {
  int width = 64;
  int height = 48;
  int fps = 10;
  std::vector<uint32_t> colours;  // 0x00RRGGBB, one picture each
  uint32_t soundRate = 22050;     // 0: no sound stream
  uint32_t soundMs = 0;           // the sound's length; 0: as long as the pictures
  FilmCodec codec = FilmCodec::MotionJpeg;
  int keyInterval = 0;  // pictures from one key picture to the next; 0: the encoder's own
};

// False when the encoders or the container cannot be had, or the file cannot be written.
bool WriteTestFilm(const std::filesystem::path& path, const TestFilm& film);

// Makes the QuickTime file at `path` claim to last `seconds`, whatever its streams hold.
bool ClaimQuickTimeDuration(const std::filesystem::path& path, uint32_t seconds);

// A tune of 44.1 kHz in FLAC (or Ogg Vorbis): runs of samples of one level each, every
// channel alike.
struct TestTune {
  struct Run {
    uint32_t seconds;
    int16_t level;
  };
  std::vector<Run> runs;
  int channels = 2;
  bool vorbis = false;
};

bool WriteTestTune(const std::filesystem::path& path, const TestTune& tune);

}  // namespace platform
