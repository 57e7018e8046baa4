#pragma once
#include <memory>

#include "platform/audio/audio.h"

namespace platform::sdl {

// The sound output over an SDL audio device: 44.1 kHz 16-bit stereo, mixed on SDL's audio
// thread. When no device can be opened the mix goes to a silent output that still takes it at
// the output rate, without a word: the game goes on silently, its sounds and films on time.
std::unique_ptr<Audio> OpenAudio();

}  // namespace platform::sdl
