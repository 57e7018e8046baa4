#include "platform/media/ffmpeg_input.h"

#include <mutex>
#include <string>

namespace platform {
namespace {

// Containers that hold their streams in themselves. Play lists and other formats that open
// further files or addresses are not among them, and only the file protocol is allowed.
constexpr const char* kContainers =
    "wav,w64,ogg,mp3,flac,aiff,au,caf,asf,avi,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,aac,ac3,"
    "eac3,mpeg,mpegts,mpegvideo,voc,amr,ape,wv,tta,mpc,mpc8,dts,mlp,truehd,s337m,xwma";

}  // namespace

AVFormatContext* OpenMediaInput(const std::filesystem::path& path) {
  // A damaged file is the game's business, not a line on the console.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  std::string url = "file:" + path.string();
  int r = avformat_open_input(&format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (r < 0) return nullptr;
  if (avformat_find_stream_info(format, nullptr) < 0) {
    avformat_close_input(&format);
    return nullptr;
  }
  return format;
}

int FindFilmStream(AVFormatContext* format) {
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* s = format->streams[i];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) && s->codecpar->width > 0 &&
        s->codecpar->height > 0)
      return int(i);
  }
  return -1;
}

bool ReadPacketOf(AVFormatContext* format, AVPacket* packet, int stream) {
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) return true;
    av_packet_unref(packet);
  }
  return false;
}

}  // namespace platform
