#include <sys/stat.h>

#include <vector>

#include "common/budgeted_read.h"
#include "engine.h"
#include "media/music/mci_link.h"
#include "media/music/mo_music.h"
#include "platform/midi/midi_file.h"

namespace moMusic {

void PlayMidi(Engine& e, const std::string& name, bool loop) {
  State& m = e.music;
  if (!m.DirectMusicReady) {
    if (m.MidiPlaying) Stop(e);
    // Only a file of the game folder is opened; any other name opens nothing.
    // The sequencer reads the tune whole and holds it until it is closed: its bytes are
    // taken from the budget first, and a tune the budget has no room for is not opened.
    auto file = e.platform.files->Open(name);
    struct stat st;
    BudgetLease held(e.budget);
    if (file && fstat(file->Fd(), &st) == 0 && st.st_size >= 0 && held.Take(uint64_t(st.st_size))) {
      std::string answer;
      if (SendMciString(e, "open \"" + file->OpenName() + "\" type sequencer alias midi", answer) ==
          platform::MCI_OK)
        m.SequencerHeld = std::move(held);
      detail::Send(e, "seek midi to start");
      detail::Send(e, "play midi notify");
    }
  } else if (m.Port) {
    m.Port->Stop();
    m.Port->Unload();
    m.SegmentLoaded = false;
    // A file that is missing, too large or not a MIDI file plays nothing.
    BudgetLease loading(e.budget);
    std::vector<uint8_t> bytes;
    if (ReadWithinBudget(*e.platform.files, name, platform::kLargestMidiFile, loading, bytes) ==
            ReadResult::Ok &&
        m.Port->Load(bytes)) {
      m.SegmentLoaded = true;
      m.Port->Play(loop);
      e.shell.MidiPollTime = e.platform.clock->Now() + 3000;
    }
  }
  m.MidiLoop = loop ? 1 : 0;
  m.MidiPlaying = 1;
  m.MusicEnded = 0;
}

void Stop(Engine& e) {
  State& m = e.music;
  if (m.MidiPlaying) {
    if (!m.DirectMusicReady) {
      detail::CloseSequencer(e);
    } else if (m.Port) {
      m.Port->Stop();
      m.Port->Unload();
      m.SegmentLoaded = false;
    }
  }
  m.MidiPlaying = 0;
}

bool SegmentPlaying(Engine& e) {
  const State& m = e.music;
  return m.Port && m.SegmentLoaded && m.Port->Playing();
}

void OnMidiNotify(Engine& e) {
  State& m = e.music;
  if (m.DirectMusicReady) return;
  if (m.MidiLoop) {
    detail::Send(e, "seek midi to start");
    detail::Send(e, "play midi notify");
  } else if (m.MidiPlaying) {
    detail::CloseSequencer(e);
    m.MidiPlaying = 0;
  }
}

}  // namespace moMusic
