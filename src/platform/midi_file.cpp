#include "platform/midi_file.h"

#include <cstring>

namespace platform {
namespace {

constexpr uint32_t kMaxTracks = 128;

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// A reader over one track chunk's events.
class TrackReader {
 public:
  TrackReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}

  bool Byte(uint8_t& out) {
    if (at_ >= n_) return false;
    out = p_[at_++];
    return true;
  }
  // A variable-length quantity of at most four bytes.
  bool VarLen(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(b)) return false;
      out = out << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Skip(uint32_t bytes) {
    if (bytes > n_ - at_) return false;
    at_ += bytes;
    return true;
  }
  bool AtEnd() const { return at_ >= n_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

size_t DataBytes(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

bool ValidTrack(const uint8_t* p, size_t n) {
  TrackReader r(p, n);
  uint8_t running = 0;
  while (!r.AtEnd()) {
    uint32_t delta;
    uint8_t status;
    if (!r.VarLen(delta) || !r.Byte(status)) return false;
    if (status < 0x80) {
      // Running status: the byte just read is the first data byte.
      if (!running) return false;
      for (size_t i = 1; i < DataBytes(running); ++i) {
        uint8_t d;
        if (!r.Byte(d) || d >= 0x80) return false;
      }
      continue;
    }
    if (status < 0xF0) {
      running = status;
      for (size_t i = 0; i < DataBytes(status); ++i) {
        uint8_t d;
        if (!r.Byte(d) || d >= 0x80) return false;
      }
      continue;
    }
    // Files in the wild keep the running status across meta and system-exclusive events.
    uint32_t length;
    if (status == 0xF0 || status == 0xF7) {
      if (!r.VarLen(length) || !r.Skip(length)) return false;
    } else if (status == 0xFF) {
      uint8_t type;
      if (!r.Byte(type) || !r.VarLen(length)) return false;
      if (type == 0x51 && length != 3) return false;  // a tempo is three bytes
      if (!r.Skip(length)) return false;
      if (type == 0x2F) return true;  // end of track; what follows is never read
    } else {
      return false;  // system real-time and common messages do not belong in a file
    }
  }
  return true;
}

}  // namespace

bool IsPlayableMidiFile(const uint8_t* data, size_t size) {
  if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0) return false;
  uint32_t headerBytes = Be32(data + 4);
  if (headerBytes < 6 || headerBytes > size - 8) return false;
  uint16_t format = Be16(data + 8);
  uint16_t tracks = Be16(data + 10);
  uint16_t division = Be16(data + 12);
  if (format > 2 || tracks == 0 || tracks > kMaxTracks) return false;
  if (division == 0 || (division & 0x8000)) return false;  // SMPTE time is not played

  size_t at = 8 + size_t(headerBytes);
  uint32_t found = 0;
  while (found < tracks) {
    if (size - at < 8) return false;
    uint32_t bytes = Be32(data + at + 4);
    if (bytes > size - at - 8) return false;
    if (std::memcmp(data + at, "MTrk", 4) == 0) {
      if (!ValidTrack(data + at + 8, bytes)) return false;
      ++found;
    }
    at += 8 + size_t(bytes);
  }
  return true;
}

}  // namespace platform
