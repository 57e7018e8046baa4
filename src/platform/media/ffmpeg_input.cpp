#include "platform/media/ffmpeg_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "platform/media/container_claims.h"

namespace platform {
namespace {

// Containers that hold their streams in themselves. Play lists and other formats that open
// further files or addresses are not among them, and only the file protocol is allowed.
constexpr const char* kContainers =
    "wav,w64,ogg,mp3,flac,aiff,au,caf,asf,avi,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,aac,ac3,"
    "eac3,mpeg,mpegts,mpegvideo,voc,amr,ape,wv,tta,mpc,mpc8,dts,mlp,truehd,s337m,xwma";

// When FFmpeg's work on this thread is to end: the end of the innermost step running here.
thread_local std::chrono::steady_clock::time_point tStepEnd =
    std::chrono::steady_clock::time_point::max();

// FFmpeg asks this between its reads (and in its longer loops): nonzero ends what it does.
int StepOver(void*) { return std::chrono::steady_clock::now() >= tStepEnd ? 1 : 0; }

// The file's size, and whether its tables claim no more than it can hold; false when it is
// no regular file.
bool ClaimsFit(const std::filesystem::path& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool fits = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              SampleTablesFit(fd, uint64_t(st.st_size));
  close(fd);
  return fits;
}

}  // namespace

MediaStep::MediaStep() : outer_(tStepEnd) {
  if (step_.End() < tStepEnd) tStepEnd = step_.End();
}

MediaStep::~MediaStep() { tStepEnd = outer_; }

AVFormatContext* OpenMediaInput(const std::filesystem::path& path) {
  static std::once_flag once;
  std::call_once(once, [] {
    // A damaged file is the game's business, not a line on the console.
    av_log_set_level(AV_LOG_QUIET);
    // Set once, before the first file is opened, so that no other thread is inside FFmpeg
    // when it changes. No honest picture, packet or table comes near it.
    av_max_alloc(size_t(kMediaAllocationMax));
  });
  MediaStep step;
  if (!ClaimsFit(path)) return nullptr;
  AVFormatContext* format = avformat_alloc_context();
  if (!format) return nullptr;
  format->interrupt_callback = AVIOInterruptCB{StepOver, nullptr};
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  std::string url = "file:" + path.string();
  int r = avformat_open_input(&format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (r < 0) return nullptr;
  // A file that kept FFmpeg busy beyond the step is damaged, whatever it made of it.
  if (avformat_find_stream_info(format, nullptr) < 0 || step.Over()) {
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
  MediaStep step;
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) return true;
    av_packet_unref(packet);
  }
  return false;
}

int SeekFrameOf(AVFormatContext* format, int stream, int64_t timestamp, int flags) {
  MediaStep step;
  return av_seek_frame(format, stream, timestamp, flags);
}

}  // namespace platform
