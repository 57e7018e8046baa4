#include "media/sound/ogg_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>

#include "common/library_step.h"
#include "common/memory_budget.h"
#include "media/sound/stream_block.h"

namespace moSound {

namespace {

// The decoder reads the file through a view of it: the descriptor, and the size it had when
// it was opened. Nothing past that size is read, and a search that outlasts one step (the
// open, or one read) ends as a read error.
struct View {
  int fd = -1;
  uint64_t size = 0;
  uint64_t at = 0;
  LibraryStep step;
};

size_t ReadView(void* out, size_t size, size_t count, void* source) {
  auto* v = static_cast<View*>(source);
  if (size == 0 || count == 0) return 0;
  if (v->step.Over()) {
    errno = ETIMEDOUT;
    return 0;
  }
  uint64_t want = std::min<uint64_t>(uint64_t(count) * size, v->size - v->at) / size * size;
  uint64_t got = 0;
  while (got < want) {
    ssize_t n = pread(v->fd, static_cast<char*>(out) + got, size_t(want - got), off_t(v->at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;
    if (n == 0) break;
    got += uint64_t(n);
  }
  v->at += got;
  return size_t(got / size);
}

int SeekView(void* source, ogg_int64_t offset, int whence) {
  auto* v = static_cast<View*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(v->at) : int64_t(v->size);
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  if (offset < -base || offset > int64_t(v->size) - base) return -1;
  v->at = uint64_t(base + offset);
  return 0;
}

long TellView(void* source) { return long(static_cast<View*>(source)->at); }

int CloseView(void* source) {
  auto* v = static_cast<View*>(source);
  int r = v->fd >= 0 ? close(v->fd) : 0;
  v->fd = -1;
  return r;
}

constexpr ov_callbacks kViewCallbacks = {ReadView, SeekView, CloseView, TellView};

}  // namespace

struct OggFile::Impl {
  OggVorbis_File file{};
  bool open = false;
  View view;

  ~Impl() { Forget(); }
  void Forget() {
    if (open)
      ov_clear(&file);  // closes the descriptor through CloseView
    else if (view.fd >= 0)
      close(view.fd);
    open = false;
    view.fd = -1;
  }
};

OggFile::OggFile() : impl_(std::make_unique<Impl>()) {}

OggFile::~OggFile() = default;

bool OggFile::Open(platform::GameFile file) {
  return Open(file.Fd() >= 0 ? fcntl(file.Fd(), F_DUPFD_CLOEXEC, 0) : -1);
}

bool OggFile::Open(const std::filesystem::path& path) {
  return Open(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

bool OggFile::Open(int fd) {
  impl_->Forget();
  if (fd < 0) return false;
  View& v = impl_->view;
  v.fd = fd;
  // Sized as the player's own readers size a file: one larger than the load budget is no
  // sound it could hold, and the decoder never searches it.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      uint64_t(st.st_size) > kLoadBudgetBytes) {
    impl_->Forget();
    return false;
  }
  v.size = uint64_t(st.st_size);
  v.at = 0;
  v.step = LibraryStep();
  // On failure the decoder leaves the descriptor to us.
  if (ov_open_callbacks(&v, &impl_->file, nullptr, 0, kViewCallbacks) != 0) {
    impl_->Forget();
    return false;
  }
  impl_->open = true;
  vorbis_info* info = ov_info(&impl_->file, -1);
  // A file whose pages took the decoder longer than the step to find is damaged.
  if (!info || info->channels <= 0 || info->rate <= 0 || v.step.Over()) {
    impl_->Forget();
    return false;
  }
  channels_ = info->channels;
  rate_ = static_cast<uint32_t>(info->rate);
  return true;
}

int64_t OggFile::PcmTotal() { return impl_->open ? ov_pcm_total(&impl_->file, -1) : -1; }

long OggFile::Read(uint8_t* out, int bytes) {
  if (!impl_->open) return OV_EINVAL;
  impl_->view.step = LibraryStep();
  int bitstream = 0;
  return ov_read(&impl_->file, reinterpret_cast<char*>(out), std::min(bytes, 4096), 0, 2, 1,
                 &bitstream);
}

bool OggFile::SeekStart() {
  if (!impl_->open) return false;
  impl_->view.step = LibraryStep();
  return ov_time_seek(&impl_->file, 0.0) == 0;
}

StreamBlock::StreamBlock() = default;
StreamBlock::~StreamBlock() = default;

}  // namespace moSound
