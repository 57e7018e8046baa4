#pragma once

struct Engine;

// Sound effects and Ogg streams.
namespace moSound {

int Init(Engine& e);
void Release(Engine& e);

}  // namespace moSound
