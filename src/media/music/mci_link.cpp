/*
 * Carries MCI command strings to one device object that the music state owns. Every command goes
 * through SendMciString, which creates that object when it is first needed. Notifications come
 * back through OnMciNotify, which hands the end of a play to the MIDI or the CD handler.
 */
#include "media/music/mci_link.h"

#include "engine.h"
#include "media/music/mo_music.h"

namespace moMusic {
namespace detail {

platform::Mci* MciOf(Engine& e) {
  State& m = e.music;
  if (!m.Mci) {
    platform::Platform& p = e.platform;
    // Nothing is stored here, so a later call tries again.
    if (!p.midi || !p.cdaudio || !p.audio || !p.window) return nullptr;
    m.Mci = std::make_unique<platform::Mci>(*p.midi, *p.cdaudio, *p.audio, *p.window);
  }
  return m.Mci.get();
}

void Send(Engine& e, const std::string& command) {
  std::string answer;
  SendMciString(e, command, answer);
}

void CloseSequencer(Engine& e) {
  Send(e, "stop midi");
  Send(e, "close midi");
  // Released only after the close, because the sequencer holds the tune until then.
  e.music.SequencerHeld.Release();
}

}  // namespace detail

uint32_t SendMciString(Engine& e, const std::string& command, std::string& answer) {
  answer.clear();
  platform::Mci* mci = detail::MciOf(e);
  if (!mci) return platform::MCIERR_CANNOT_LOAD_DRIVER;
  return mci->SendString(command, answer);
}

namespace {

// The device's mode answer begins "st" once its play is over ("stopped").
bool Stopped(Engine& e, const char* command) {
  std::string answer;
  SendMciString(e, command, answer);
  return answer.compare(0, 2, "st") == 0;
}

}  // namespace

void OnMciNotify(Engine& e) {
  State& m = e.music;
  // The call does not say which device finished, so both are asked.
  if (m.MidiPlaying && !m.DirectMusicReady && Stopped(e, "status midi mode")) OnMidiNotify(e);
  if (m.CdOpen && Stopped(e, "status cdaudio mode")) OnCdNotify(e);
}

void PostMciNotifications(Engine& e) {
  if (e.music.Mci) e.music.Mci->PostNotifications();
}

}  // namespace moMusic
