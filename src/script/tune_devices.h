#pragma once
#include <cstdint>
#include <string>

struct Engine;

// The MIDI, CD-audio and media-player calls of the sound and tune commands, one method per
// call with the layers' own arguments. The engine points at the real layers; tests put a
// recording fake in `ScriptState::Tunes`.
class TuneDevices {
 public:
  virtual ~TuneDevices() = default;

  // moMusic: MIDI.
  virtual void PlayMidi(Engine& e, const std::string& name, bool loop) = 0;
  virtual void StopMidi(Engine& e) = 0;

  // moMusic: CD audio and the MCI command strings.
  virtual uint32_t SendMciString(Engine& e, const std::string& command, std::string& answer) = 0;
  virtual void ReadCdTracks(Engine& e) = 0;
  virtual void PlayCdTrack(Engine& e, int32_t track) = 0;
  virtual bool CdAudioOpen(Engine& e) = 0;
  virtual void MarkCdAudioClosed(Engine& e) = 0;

  // Media players.
  virtual void MediaPlay(Engine& e, int32_t player, int32_t copy) = 0;
  virtual void MediaPlayLoop(Engine& e, int32_t player, int32_t copy) = 0;
  virtual void MediaStop(Engine& e, int32_t player, int32_t copy) = 0;
  virtual void MediaTogglePause(Engine& e, int32_t player, int32_t copy) = 0;
  virtual void MediaSetVolume(Engine& e, int32_t player, int32_t value, int32_t copy) = 0;
  virtual void MediaSetBalance(Engine& e, int32_t player, int32_t value, int32_t copy) = 0;
  virtual void MediaSeek(Engine& e, int32_t player, int32_t value, int32_t copy) = 0;
  virtual void MediaSetRate(Engine& e, int32_t player, int32_t value, int32_t copy) = 0;
};

// The one instance over the real layers that every engine starts with.
TuneDevices& DefaultTuneDevices();
