#pragma once
#include <cstdint>
#include <string>

#include "media/sound/sound_state.h"
#include "platform/audio/audio.h"

struct Engine;

// What the sound-effect and Ogg-stream halves of the layer share.
namespace moSound::detail {

// The slot when the layer is ready and the slot number names a sound in use.
Slot* UsedSlot(Engine& e, int slot);

// Calls f(voiceIndex) for the addressed voices: voice >= 0 that voice (when below the voice
// count), -2 the current voice, any other negative number all voices.
template <class F>
void ForVoices(Slot& s, int voice, F&& f) {
  if (voice >= 0) {
    if (voice < s.VoiceCount && s.Voices[voice]) f(voice);
  } else if (voice == -2) {
    if (s.CurrentVoice >= 0 && s.CurrentVoice < s.VoiceCount && s.Voices[s.CurrentVoice])
      f(s.CurrentVoice);
  } else {
    for (int i = 0; i < s.VoiceCount; ++i)
      if (s.Voices[i]) f(i);
  }
}

// The first checks of both loads: each failure is reported at `where`. The voice count
// (|voices|, at least 1) and the free slot, or -1.
int CheckLoad(Engine& e, const char* where, const std::string& name, int voices,
              int32_t& voiceCount);

// Creates the slot's voices, each filled by fill(buffer) (false: the lock failed). On a
// failure every voice made so far is released and the slot left free.
template <class Fill>
bool CreateVoices(Engine& e, const char* where, Slot& s, int32_t voiceCount, int voices,
                  const platform::WaveFormat& format, uint32_t bytes, Fill&& fill);

// Every voice back to the base frequency, centred and at the master volume; draws one
// number from the game's random generator.
void ResetSound(Engine& e, Slot& s);

// Stops voice i, rewinds it and plays it.
void Restart(Slot& s, int i, bool loop);

bool CreateVoice(Engine& e, const char* where, Slot& s, int i, const platform::WaveFormat& format,
                 uint32_t bytes);
void ReportLockFailure(Engine& e, const char* where);
void FreeVoices(Slot& s);

template <class Fill>
bool CreateVoices(Engine& e, const char* where, Slot& s, int32_t voiceCount, int voices,
                  const platform::WaveFormat& format, uint32_t bytes, Fill&& fill) {
  s.VoiceCount = voiceCount;
  s.ResetArmed = voices > 1 ? 0 : -1;
  s.CurrentVoice = 0;
  for (int i = 0; i < voiceCount; ++i) {
    if (!CreateVoice(e, where, s, i, format, bytes)) {
      FreeVoices(s);
      return false;
    }
    if (!fill(*s.Voices[i])) {
      ReportLockFailure(e, where);
      FreeVoices(s);
      return false;
    }
    s.VoiceFrequency[i] = s.Voices[i]->Frequency();
    s.BaseFrequency = s.VoiceFrequency[i];
    s.VoiceVolume[i] = 0;
    s.VoicePan[i] = 0;
  }
  return true;
}

}  // namespace moSound::detail
