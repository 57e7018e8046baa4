#pragma once
extern "C" {
#include <libavformat/avformat.h>
}

#include <filesystem>

namespace platform {

// Opens a media file for reading its streams: only containers that hold their streams in
// themselves, only through the file protocol, library messages silenced. Null on failure.
AVFormatContext* OpenMediaInput(const std::filesystem::path& path);

// Reads packets until one of `stream`, left in `packet` for the caller to send and unref;
// false at the end of the file (or on a read error).
bool ReadPacketOf(AVFormatContext* format, AVPacket* packet, int stream);

// The file's first video stream that is a film (not a cover picture), or -1.
int FindFilmStream(AVFormatContext* format);

}  // namespace platform
