#pragma once
#include <cstdint>

#include "media/music/media_player.h"

namespace moMusic {

// MIDI, CD audio and the media players.
struct State {
  int32_t DirectMusicReady = 0;
  int32_t MidiPlaying = 0;
  int32_t MidiLoop = 0;
  int32_t MusicEnded = 0;

  MediaPlayerTable Media;
};

}  // namespace moMusic
