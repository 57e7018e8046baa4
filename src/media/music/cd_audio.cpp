/*
 * Plays CD audio through MCI command strings. ReadCdTracks asks the disc for the start and length
 * of its tracks, and PlayCdRange builds its play command from those stored positions, so a disc
 * has to be read before a play is accepted. When a play ends, OnCdNotify either starts the
 * remembered range again or closes the device. CdOpen carries between these calls whether a play
 * holds the device.
 */
#include <cstdio>

#include "engine.h"
#include "media/music/mci_link.h"
#include "media/music/mo_music.h"

namespace moMusic {
namespace {

// The decimal number of at most two digits at `at`.
int32_t TwoDigits(const std::string& text, size_t at) {
  // Stops at the first character that is no digit: "7:" gives 7, and a text that ends before `at`
  // gives 0.
  int32_t v = 0;
  for (size_t i = at; i < at + 2 && i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') break;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

// An answer "mm:ss:ff": characters 0-1, 3-4 and 6-7.
void ReadTime(Engine& e, const std::string& command, int32_t& minutes, int32_t& seconds,
              int32_t& frames) {
  std::string answer;
  SendMciString(e, command, answer);
  minutes = TwoDigits(answer, 0);
  seconds = TwoDigits(answer, 3);
  frames = TwoDigits(answer, 6);
}

// Reads the leading digits: "12" gives 12, an empty answer 0, "100" gives 99. Leaving the loop at
// the limit also keeps `n` from overflowing on a long run of digits.
int32_t TrackCountOf(const std::string& answer) {
  int32_t n = 0;
  for (char c : answer) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // The table has a record for each track of a disc, 99 at most.
    if (n >= kCdRecords) return kCdRecords - 1;
  }
  return n;
}

}  // namespace

void ResetCdTracks(Engine& e) {
  State& m = e.music;
  m.CdTracks = {};
  m.CdTrackCount = 0;
  m.CdOpen = 0;
  m.CdFirst = 0;
  m.CdLast = 0;
  m.CdLoop = 1;
}

void ReadCdTracks(Engine& e) {
  State& m = e.music;
  detail::Send(e, "open cdaudio");
  std::string answer;
  SendMciString(e, "status cdaudio number of tracks", answer);
  // Without MCI devices the answer is empty and the count 0, which makes PlayCdRange refuse every
  // track.
  m.CdTrackCount = TrackCountOf(answer);
  CdTrackRecord& disc = m.CdTracks[0];
  ReadTime(e, "status cdaudio length", disc.lengthMinutes, disc.lengthSeconds, disc.lengthFrames);
  for (int32_t t = 1; t <= m.CdTrackCount; ++t) {
    CdTrackRecord& r = m.CdTracks[size_t(t)];
    std::string n = std::to_string(t);
    ReadTime(e, "status cdaudio position track " + n, r.positionMinutes, r.positionSeconds,
             r.positionFrames);
    ReadTime(e, "status cdaudio length track " + n, r.lengthMinutes, r.lengthSeconds,
             r.lengthFrames);
  }
  detail::Send(e, "close cdaudio");
}

void PlayCdTrack(Engine& e, int32_t track) { PlayCdRange(e, track, track); }

void PlayCdRange(Engine& e, int32_t first, int32_t last) {
  State& m = e.music;
  // Only tracks of the disc read last.
  if (first < 1 || last < first || last > m.CdTrackCount) return;
  // A replay from OnCdNotify arrives with the device still open, so it is closed before the open
  // below.
  if (m.CdOpen) {
    detail::Send(e, "stop cdaudio");
    detail::Send(e, "close cdaudio");
  }
  detail::Send(e, "open cdaudio");
  const CdTrackRecord& from = m.CdTracks[size_t(first)];
  char command[96];
  // A range ends where the next track starts: on a disc of 12 tracks, 3 to 5 plays up to the
  // position of track 6.
  if (last < m.CdTrackCount) {
    const CdTrackRecord& to = m.CdTracks[size_t(last) + 1];
    std::snprintf(command, sizeof command,
                  "play cdaudio from %02d:%02d:%02d to %02d:%02d:%02d notify", from.positionMinutes,
                  from.positionSeconds, from.positionFrames, to.positionMinutes, to.positionSeconds,
                  to.positionFrames);
  } else {
    // The last track plays to the end of the disc.
    std::snprintf(command, sizeof command, "play cdaudio from %02d:%02d:%02d notify",
                  from.positionMinutes, from.positionSeconds, from.positionFrames);
  }
  detail::Send(e, command);
  m.CdFirst = first;
  m.CdLast = last;
  m.CdOpen = 1;
  m.CdLoop = 1;
}

void OnCdNotify(Engine& e) {
  State& m = e.music;
  if (m.CdLoop) {
    PlayCdRange(e, m.CdFirst, m.CdLast);
    return;
  }
  detail::Send(e, "stop cdaudio");
  detail::Send(e, "close cdaudio");
  m.CdOpen = 0;
}

bool CdAudioOpen(Engine& e) { return e.music.CdOpen != 0; }

void MarkCdAudioClosed(Engine& e) { e.music.CdOpen = 0; }

}  // namespace moMusic
