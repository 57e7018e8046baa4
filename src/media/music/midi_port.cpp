#include <new>

#include "engine.h"
#include "media/error_box.h"
#include "media/music/mci_link.h"
#include "media/music/mo_music.h"
#include "media/sound/mo_sound.h"
#include "platform/text/text_encoding.h"

namespace moMusic {
namespace {

constexpr const char* kInitPlace = "moMusic::Init";
// Ports are asked for until this index at most, whatever the facility answers.
constexpr uint32_t kMaxPortIndex = 256;

// The description in the game's code page, cut to the name length on a character boundary.
std::string PortName(const std::string& utf8) {
  std::string name = platform::Utf8ToCp932(utf8);
  size_t keep = 0;
  while (keep < name.size()) {
    auto b = static_cast<uint8_t>(name[keep]);
    size_t width = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
    if (keep + width > kPortNameLength) break;
    keep += width;
  }
  name.resize(std::min(keep, name.size()));
  return name;
}

uint32_t RateOfCode(int code) {
  switch (code) {
    case 8:
      return 8000;
    case 11:
      return 11025;
    case 22:
      return 22050;
    case 44:
      return 44100;
    default:
      return code > 0 ? static_cast<uint32_t>(code) : 0;
  }
}

// Without a synthesizer port MIDI goes through the sequencer, and sound slot 0 is given back
// to the scene's sounds.
void FallBackToSequencer(Engine& e) {
  State& m = e.music;
  m.Port.reset();
  m.SegmentLoaded = false;
  m.DirectMusicReady = 0;
  if (e.sound.Slots[0].InUse && e.sound.Slots[0].Name == "DirectMusic")
    moSound::ReleaseObject(e, 0);
}

}  // namespace

int Init(Engine& e) {
  State& m = e.music;
  for (auto& p : m.Ports) p.reset();
  m.PortCount = -1;
  m.DefaultPort = -1;
  m.MidiPlaying = 0;
  m.MusicEnded = 0;
  m.MidiLoop = 1;
  m.DirectMusicReady = 0;

  platform::Midi* midi = e.platform.midi.get();
  if (!midi || !midi->Available()) return 0;

  // The port search: output ports only, at most 16, the default one remembered.
  uint32_t defaultId = midi->DefaultPortId();
  int kept = 0;
  for (uint32_t index = 0; index < kMaxPortIndex && kept < kMaxPorts; ++index) {
    std::unique_ptr<PortEntry> entry(new (std::nothrow) PortEntry);
    if (!entry) {
      ShowError(e, kInitPlace, "MIDI出力ポート検索ができません");
      return 0;
    }
    if (!midi->EnumPort(index, entry->caps)) break;
    if (!entry->caps.output) continue;
    entry->name = PortName(entry->caps.description);
    if (entry->caps.id == defaultId) m.DefaultPort = kept;
    m.Ports[size_t(kept++)] = std::move(entry);
  }
  m.PortCount = kept;
  // No port is known for the synthesizer: MIDI stays on the sequencer.
  if (m.DefaultPort < 0) return 0;

  m.DirectMusicReady = 1;
  if (!CreateSynthPort(e, -1, 2, 22, 8, 0)) {
    FallBackToSequencer(e);
    return 0;
  }
  return 1;
}

int CreateSynthPort(Engine& e, int port, int channels, int rateCode, int bits, int reverb) {
  State& m = e.music;
  if (!m.DirectMusicReady) return 0;
  m.Port.reset();
  m.SegmentLoaded = false;

  int index = port == -1 ? m.DefaultPort : port;
  if (index < 0 || index >= m.PortCount || !m.Ports[size_t(index)]) return 0;
  const platform::MidiPortCaps& caps = m.Ports[size_t(index)]->caps;
  platform::Midi& midi = *e.platform.midi;
  // One synthesizer plays one channel group whatever is asked (`ChannelGroups`).
  std::unique_ptr<platform::MidiSynth> synth = midi.CreateSynth(caps.id, reverb != 0);
  if (!synth) return 0;

  if (index == m.DefaultPort) {
    // The synthesizer renders into a buffer of its own that takes sound slot 0.
    if (!e.sound.Ready || !e.platform.audio) return 0;
    moSound::Slot& s = e.sound.Slots[0];
    s.Voices[0].reset();
    platform::WaveFormat format;
    uint32_t bytes = 0;
    if (!midi.OutputFormat(caps.id, format, bytes)) {
      format = {};
      format.channels = static_cast<uint16_t>(channels);
      format.bitsPerSample = static_cast<uint16_t>(bits);
      format.samplesPerSec = RateOfCode(rateCode);
      format.blockAlign = static_cast<uint16_t>(bits / 8 * channels);
      format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
      bytes = format.avgBytesPerSec;
    }
    std::unique_ptr<platform::SoundBuffer> buffer =
        e.platform.audio->CreateBuffer(format, bytes, false);
    if (!buffer) return 0;
    s.InUse = true;
    s.VoiceCount = 1;
    s.ResetArmed = -1;
    s.CurrentVoice = 0;
    s.BaseFrequency = buffer->Frequency();
    s.VoiceFrequency[0] = s.BaseFrequency;
    s.VoiceVolume[0] = 0;
    s.VoicePan[0] = 0;
    s.Name = "DirectMusic";
    s.Voices[0] = std::move(buffer);
    if (!synth->Connect(*s.Voices[0])) return 0;
    m.ChannelGroups = caps.maxChannelGroups;
  } else {
    e.sound.Slots[0].InUse = true;
    m.ChannelGroups = 1;
  }
  m.Port = std::move(synth);
  return 1;
}

void Release(Engine& e) {
  State& m = e.music;
  if (!m.DirectMusicReady && m.Mci) detail::CloseSequencer(e);
  for (auto& p : m.Ports) p.reset();
  m.PortCount = -1;
  if (m.Port) {
    m.Port->Stop();
    m.Port->Unload();
    m.Port.reset();
  }
  m.SegmentLoaded = false;
  m.MidiPlaying = 0;
  m.DirectMusicReady = 0;
  // CD audio goes with the other devices.
  if (m.CdOpen) {
    detail::Send(e, "stop cdaudio");
    detail::Send(e, "close cdaudio");
    m.CdOpen = 0;
  }
}

}  // namespace moMusic
