#include "platform/midi/midi_file.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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
  const uint8_t* Here() const { return p_ + at_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

size_t DataBytes(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Walks one track chunk's events, telling `onMeta` of each meta event (its tick, type and
// bytes); false when an event does not parse within the chunk. `endTick` is the tick of the
// track's last event.
template <class OnMeta>
bool WalkTrack(const uint8_t* p, size_t n, uint32_t& endTick, OnMeta onMeta) {
  TrackReader r(p, n);
  uint8_t running = 0;
  uint64_t tick = 0;
  endTick = 0;
  while (!r.AtEnd()) {
    uint32_t delta;
    uint8_t status;
    if (!r.VarLen(delta) || !r.Byte(status)) return false;
    tick += delta;
    // Ticks past 32 bits would be hours of silence at any tempo: not a file to play.
    if (tick > UINT32_MAX) return false;
    endTick = static_cast<uint32_t>(tick);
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
      const uint8_t* at = r.Here();
      if (!r.Skip(length)) return false;
      onMeta(endTick, type, at, length);
      if (type == 0x2F) return true;  // end of track; what follows is never read
    } else {
      return false;  // system real-time and common messages do not belong in a file
    }
  }
  return true;
}

// Calls `onTrack(bytes, size)` for each of the header's tracks; false when the file is not
// one the synthesizer can play.
template <class OnTrack>
bool WalkFile(const uint8_t* data, size_t size, uint16_t& division, OnTrack onTrack) {
  if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0) return false;
  uint32_t headerBytes = Be32(data + 4);
  if (headerBytes < 6 || headerBytes > size - 8) return false;
  uint16_t format = Be16(data + 8);
  uint16_t tracks = Be16(data + 10);
  division = Be16(data + 12);
  if (format > 2 || tracks == 0 || tracks > kMaxTracks) return false;
  if (division == 0 || (division & 0x8000)) return false;  // SMPTE time is not played

  size_t at = 8 + size_t(headerBytes);
  uint32_t found = 0;
  while (found < tracks) {
    if (size - at < 8) return false;
    uint32_t bytes = Be32(data + at + 4);
    if (bytes > size - at - 8) return false;
    if (std::memcmp(data + at, "MTrk", 4) == 0) {
      if (!onTrack(data + at + 8, bytes)) return false;
      ++found;
    }
    at += 8 + size_t(bytes);
  }
  return true;
}

}  // namespace

bool IsPlayableMidiFile(const uint8_t* data, size_t size) {
  uint16_t division = 0;
  return WalkFile(data, size, division, [](const uint8_t* p, size_t n) {
    uint32_t end;
    return WalkTrack(p, n, end, [](uint32_t, uint8_t, const uint8_t*, uint32_t) {});
  });
}

bool ReadMidiTempoMap(const uint8_t* data, size_t size, MidiTempoMap& out) {
  MidiTempoMap map;
  bool ok = WalkFile(data, size, map.division, [&](const uint8_t* p, size_t n) {
    uint32_t end;
    bool parsed =
        WalkTrack(p, n, end, [&](uint32_t tick, uint8_t type, const uint8_t* b, uint32_t) {
          if (type == 0x51)
            map.changes.push_back({tick, uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2]});
        });
    map.endTick = std::max(map.endTick, end);
    return parsed;
  });
  if (!ok) return false;
  // Tempos of every track apply to the whole tune; before the first one it is 120 beats a
  // minute. A tempo of 0 would stop time: it is taken as the smallest one.
  std::stable_sort(map.changes.begin(), map.changes.end(),
                   [](const auto& a, const auto& b) { return a.tick < b.tick; });
  if (map.changes.empty() || map.changes.front().tick != 0)
    map.changes.insert(map.changes.begin(), {0, kDefaultMicrosPerQuarter});
  for (auto& c : map.changes) c.microsPerQuarter = std::max<uint32_t>(c.microsPerQuarter, 1);
  out = std::move(map);
  return true;
}

int64_t MidiTempoMap::MicrosAt(uint32_t tick) const {
  int64_t micros = 0;
  for (size_t i = 0; i < changes.size(); ++i) {
    uint32_t from = changes[i].tick;
    if (from >= tick) break;
    uint32_t to = i + 1 < changes.size() ? std::min(changes[i + 1].tick, tick) : tick;
    micros += int64_t(to - from) * changes[i].microsPerQuarter / division;
  }
  return micros;
}

uint32_t MidiTempoMap::TickAt(int64_t micros) const {
  if (micros <= 0) return 0;
  int64_t spent = 0;
  for (size_t i = 0; i < changes.size(); ++i) {
    uint32_t from = changes[i].tick;
    bool last = i + 1 == changes.size();
    int64_t span =
        last ? INT64_MAX
             : int64_t(changes[i + 1].tick - from) * changes[i].microsPerQuarter / division;
    if (last || micros - spent < span) {
      int64_t ticks = (micros - spent) * division / changes[i].microsPerQuarter;
      return static_cast<uint32_t>(std::min<int64_t>(int64_t(from) + ticks, UINT32_MAX));
    }
    spent += span;
  }
  return 0;
}

}  // namespace platform
