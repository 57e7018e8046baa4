// Stand-ins for the MIDI, CD-audio and media-player layers until they are built: no MIDI
// sounds, no CD drive answers, no media player opens.
#include "script/sound_seams.h"

namespace moMusic {

void PlayMidi(Engine&, const std::string&, bool) {}
void ReadCdTracks(Engine&) {}
void PlayCdTrack(Engine&, int32_t) {}
bool CdAudioOpen(Engine&) { return false; }
void MarkCdAudioClosed(Engine&) {}
uint32_t SendMciString(Engine&, const std::string&, std::string& answer) {
  answer.clear();
  return 1;
}

}  // namespace moMusic

void MediaPlay(Engine&, int32_t, int32_t) {}
void MediaPlayLoop(Engine&, int32_t, int32_t) {}
void MediaStop(Engine&, int32_t, int32_t) {}
void MediaTogglePause(Engine&, int32_t, int32_t) {}
void MediaSetVolume(Engine&, int32_t, int32_t, int32_t) {}
void MediaSetBalance(Engine&, int32_t, int32_t, int32_t) {}
void MediaSeek(Engine&, int32_t, int32_t, int32_t) {}
void MediaSetRate(Engine&, int32_t, int32_t, int32_t) {}
