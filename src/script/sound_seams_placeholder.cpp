// Stand-ins for the media-player layer until it is built: no media player opens.
#include "script/sound_seams.h"

void MediaPlay(Engine&, int32_t, int32_t) {}
void MediaPlayLoop(Engine&, int32_t, int32_t) {}
void MediaStop(Engine&, int32_t, int32_t) {}
void MediaTogglePause(Engine&, int32_t, int32_t) {}
void MediaSetVolume(Engine&, int32_t, int32_t, int32_t) {}
void MediaSetBalance(Engine&, int32_t, int32_t, int32_t) {}
void MediaSeek(Engine&, int32_t, int32_t, int32_t) {}
void MediaSetRate(Engine&, int32_t, int32_t, int32_t) {}
