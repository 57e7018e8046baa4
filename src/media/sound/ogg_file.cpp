#include "media/sound/ogg_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>

#include "media/sound/stream_block.h"

namespace moSound {

struct OggFile::Impl {
  OggVorbis_File file{};
  bool open = false;
};

OggFile::OggFile() : impl_(std::make_unique<Impl>()) {}

OggFile::~OggFile() {
  if (impl_->open) ov_clear(&impl_->file);
}

bool OggFile::Open(platform::GameFile file) { return Open(file.ToStream()); }

bool OggFile::Open(const std::filesystem::path& path) {
  return Open(std::fopen(path.c_str(), "rb"));
}

bool OggFile::Open(std::FILE* stream) {
  if (impl_->open) {
    ov_clear(&impl_->file);
    impl_->open = false;
  }
  if (!stream) return false;
  // Once open, the decoder closes the stream itself when it is cleared.
  if (ov_open_callbacks(stream, &impl_->file, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    std::fclose(stream);
    return false;
  }
  impl_->open = true;
  vorbis_info* info = ov_info(&impl_->file, -1);
  if (!info || info->channels <= 0 || info->rate <= 0) {
    ov_clear(&impl_->file);
    impl_->open = false;
    return false;
  }
  channels_ = info->channels;
  rate_ = static_cast<uint32_t>(info->rate);
  return true;
}

int64_t OggFile::PcmTotal() { return impl_->open ? ov_pcm_total(&impl_->file, -1) : -1; }

long OggFile::Read(uint8_t* out, int bytes) {
  if (!impl_->open) return OV_EINVAL;
  int bitstream = 0;
  return ov_read(&impl_->file, reinterpret_cast<char*>(out), std::min(bytes, 4096), 0, 2, 1,
                 &bitstream);
}

bool OggFile::SeekStart() { return impl_->open && ov_time_seek(&impl_->file, 0.0) == 0; }

StreamBlock::StreamBlock() = default;
StreamBlock::~StreamBlock() = default;

}  // namespace moSound
