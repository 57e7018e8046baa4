#include "media/music/mo_music.h"

#include "engine.h"

namespace moMusic {

int Init(Engine&) { return 1; }

bool SegmentPlaying(Engine& e) { return e.music.MidiPlaying != 0; }

void Stop(Engine& e) { e.music.MidiPlaying = 0; }

void OnMciNotify(Engine&) {}

void Release(Engine& e) { e.music.MidiPlaying = 0; }

}  // namespace moMusic
