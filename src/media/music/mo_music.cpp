/*
 * Gives two media player functions empty bodies that change nothing.
 */
#include "media/music/mo_music.h"

#include "engine.h"

namespace moMusic {

void PumpMediaEvents(Engine&) {}

void ToggleMediaPauseAll(Engine&) {}

}  // namespace moMusic
