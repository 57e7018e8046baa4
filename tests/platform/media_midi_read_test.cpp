// The media players' MIDI reader takes a file's size once and reads no more than that, so
// a file that grows while it is read never takes it past its cap.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <streambuf>

#include "harness/temp_dir.h"
#include "platform/media/media.h"
#include "platform/media/media_midi.h"
#include "platform/midi/midi_file.h"

namespace {

// A file that another program writes to while it is read: its end is where it stood when
// asked, `sizeWhenAsked`, and a read then finds `sizeWhenRead` bytes.
class ChangingFile : public std::streambuf {
 public:
  ChangingFile(size_t sizeWhenAsked, size_t sizeWhenRead)
      : bytes_(sizeWhenRead, 'm'), sizeWhenAsked_(sizeWhenAsked) {
    setg(bytes_.data(), bytes_.data(), bytes_.data());  // nothing buffered yet
  }
  size_t Delivered() const { return delivered_; }

 protected:
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    off_type base = dir == std::ios_base::beg   ? 0
                    : dir == std::ios_base::end ? off_type(sizeWhenAsked_)
                    : gptr() == jumpedTo_       ? logical_
                                                : off_type(gptr() - eback());
    return Jump(base + off);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override { return Jump(off_type(pos)); }
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    size_t at = size_t(gptr() - eback());
    if (at >= bytes_.size()) return traits_type::eof();
    size_t n = std::min<size_t>(4096, bytes_.size() - at);
    setg(bytes_.data(), bytes_.data() + at, bytes_.data() + at + n);
    delivered_ = std::max(delivered_, at + n);
    return traits_type::to_int_type(*gptr());
  }
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    std::streamsize done = 0;
    while (done < n && underflow() != traits_type::eof()) {
      std::streamsize k = std::min<std::streamsize>(n - done, egptr() - gptr());
      std::copy(gptr(), gptr() + k, s + done);
      gbump(int(k));
      done += k;
    }
    return done;
  }

 private:
  pos_type Jump(off_type to) {
    if (to < 0 || size_t(to) > std::max(bytes_.size(), sizeWhenAsked_))
      return pos_type(off_type(-1));
    char* at = bytes_.data() + std::min<off_type>(to, off_type(bytes_.size()));
    setg(bytes_.data(), at, at);
    jumpedTo_ = at;
    logical_ = to;  // where a seek put it, also past what a read would find
    return pos_type(to);
  }
  std::string bytes_;
  const size_t sizeWhenAsked_;
  char* jumpedTo_ = nullptr;
  off_type logical_ = 0;
  size_t delivered_ = 0;
};

TEST(MediaMidiRead, AFileThatGrowsWhileReadIsReadOnlyToTheSizeChecked) {
  struct Case {
    const char* what;
    size_t start, growth, cap;
  } cases[] = {
      {"small file growing a little", 1000, 10, 1 << 20},
      {"file at the cap growing past it", 64 << 10, 1 << 20, 64 << 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangingFile file(c.start, c.start + c.growth);
    std::istream in(&file);
    auto bytes = platform::ReadWholeMidiFile(in, c.cap);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), c.start);
    EXPECT_LE(file.Delivered(), c.start + 4096);
  }
}

TEST(MediaMidiRead, EmptyOversizedAndShrunkFilesGiveNothing) {
  std::istringstream empty("");
  EXPECT_FALSE(platform::ReadWholeMidiFile(empty, 100));
  std::istringstream over(std::string(101, 'm'));
  EXPECT_FALSE(platform::ReadWholeMidiFile(over, 100));
  std::istringstream atCap(std::string(100, 'm'));
  auto whole = platform::ReadWholeMidiFile(atCap, 100);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 100u);
  ChangingFile shrunk(100, 60);
  std::istream in(&shrunk);
  EXPECT_FALSE(platform::ReadWholeMidiFile(in, 100));
}

}  // namespace
