#pragma once
extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <filesystem>

#include "common/library_step.h"

namespace platform {

// Opens a media file for reading its streams: only containers that hold their streams in
// themselves, only through the file protocol, library messages silenced. The file's sample
// tables are checked against its size before FFmpeg allocates what they claim, no single
// allocation of FFmpeg may pass kMediaAllocationMax, and the open must end within one step
// (kLibraryStepTime). Null on failure, as for a damaged file.
AVFormatContext* OpenMediaInput(const std::filesystem::path& path);

// Reads packets until one of `stream`, left in `packet` for the caller to send and unref;
// false at the end of the file, on a read error, or when the read took longer than one step
// (a file that goes on as zeros or holes yields no packet in time).
bool ReadPacketOf(AVFormatContext* format, AVPacket* packet, int stream);

// av_seek_frame within one step: a seek that would search the file for longer fails.
int SeekFrameOf(AVFormatContext* format, int stream, int64_t timestamp, int flags);

// The file's first video stream that is a film (not a cover picture), or -1.
int FindFilmStream(AVFormatContext* format);

// While one lives, whatever FFmpeg does on this thread for a file that OpenMediaInput opened
// ends (as a read error) once one step is over. Steps nest: the outer end holds when it
// comes first. Wrap each seek or read loop of an opened file in one.
class MediaStep {
 public:
  MediaStep();
  ~MediaStep();
  MediaStep(const MediaStep&) = delete;
  MediaStep& operator=(const MediaStep&) = delete;
  bool Over() const { return step_.Over(); }

 private:
  LibraryStep step_;
  std::chrono::steady_clock::time_point outer_;
};

}  // namespace platform
