/*
 * Forwards the tune and media-player calls of the script commands to the layers that carry them
 * out: MIDI, MCI strings and CD audio go to moMusic, the player calls to the global media
 * functions. The adapter has no data members; its methods pass the engine and their arguments
 * straight on, so one shared object can serve several engines.
 */
#include "script/tune_devices.h"

#include "media/music/media_players.h"
#include "media/music/mo_music.h"

namespace {

class LayerTuneDevices : public TuneDevices {
 public:
  void PlayMidi(Engine& e, const std::string& name, bool loop) override {
    moMusic::PlayMidi(e, name, loop);
  }
  void StopMidi(Engine& e) override { moMusic::Stop(e); }

  uint32_t SendMciString(Engine& e, const std::string& command, std::string& answer) override {
    return moMusic::SendMciString(e, command, answer);
  }
  void ReadCdTracks(Engine& e) override { moMusic::ReadCdTracks(e); }
  void PlayCdTrack(Engine& e, int32_t track) override { moMusic::PlayCdTrack(e, track); }
  bool CdAudioOpen(Engine& e) override { return moMusic::CdAudioOpen(e); }
  void MarkCdAudioClosed(Engine& e) override { moMusic::MarkCdAudioClosed(e); }

  // The leading :: is needed here and below: inside the class the bare name finds this method,
  // which would then call itself without end.
  void MediaPlay(Engine& e, int32_t player, int32_t copy) override { ::MediaPlay(e, player, copy); }
  void MediaPlayLoop(Engine& e, int32_t player, int32_t copy) override {
    ::MediaPlayLoop(e, player, copy);
  }
  void MediaStop(Engine& e, int32_t player, int32_t copy) override { ::MediaStop(e, player, copy); }
  void MediaTogglePause(Engine& e, int32_t player, int32_t copy) override {
    ::MediaTogglePause(e, player, copy);
  }
  void MediaSetVolume(Engine& e, int32_t player, int32_t value, int32_t copy) override {
    ::MediaSetVolume(e, player, value, copy);
  }
  void MediaSetBalance(Engine& e, int32_t player, int32_t value, int32_t copy) override {
    ::MediaSetBalance(e, player, value, copy);
  }
  void MediaSeek(Engine& e, int32_t player, int32_t value, int32_t copy) override {
    ::MediaSeek(e, player, value, copy);
  }
  void MediaSetRate(Engine& e, int32_t player, int32_t value, int32_t copy) override {
    ::MediaSetRate(e, player, value, copy);
  }
};

}  // namespace

TuneDevices& DefaultTuneDevices() {
  // Built on the first call and kept until the program ends, so the reference stays valid and its
  // holder must not delete it.
  static LayerTuneDevices devices;
  return devices;
}
