#pragma once
#include <memory>

#include "platform/audio/audio.h"

namespace platform::sdl {

// The sound output over an SDL audio device: 44.1 kHz 16-bit stereo, mixed on SDL's audio
// thread. When no device can be opened the mixer runs into the null output instead, without
// a word: the game goes on silently.
std::unique_ptr<Audio> OpenAudio();

}  // namespace platform::sdl
