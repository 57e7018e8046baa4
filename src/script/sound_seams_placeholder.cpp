// Stand-ins for the MIDI and CD-audio layers until they are built: no MIDI sounds, no CD
// drive answers.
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
