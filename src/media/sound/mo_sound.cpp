#include "media/sound/mo_sound.h"

#include "engine.h"

namespace moSound {

int Init(Engine& e) {
  e.sound.Ready = true;
  return 1;
}

void Release(Engine& e) { e.sound.Ready = false; }

}  // namespace moSound
