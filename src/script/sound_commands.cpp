#include "script/sound_commands.h"

#include <string>

#include "media/error_box.h"
#include "media/sound/mo_sound.h"
#include "platform/text/text_encoding.h"
#include "script/arguments.h"
#include "script/tune_devices.h"

namespace {

// Media-player operations address every copy of the player.
constexpr int32_t kAllCopies = -9999;
// Every voice of a sound slot, and the slot's current round-robin voice.
constexpr int32_t kAllVoices = -1;
constexpr int32_t kCurrentVoice = -2;
// The longest pxtone error text taken into a message.
constexpr size_t kPxtoneErrorMax = 512;

constexpr const char* kAudioRangeMessage =
    "audio【再生】関数：範囲外のオーディオIDが指定されています。";
constexpr const char* kSoundRangeMessage =
    "sound【wav再生】関数：範囲外のサウンドIDが指定されています。";

TuneDevices& Tunes(Engine& e) { return *e.script.Tunes; }

// The tune record of audio number n, or null outside the scene's table.
AudioRecord* Audio(Engine& e, int32_t n) {
  auto& table = e.scene.AudioTable;
  if (n < 0 || size_t(n) >= table.size()) return nullptr;
  return &table[size_t(n)];
}
AudioRecord* AudioArg(Engine& e, int32_t object, int32_t a1, int32_t a2) {
  return Audio(e, IntOperand(e, object, a2, a1));
}

// The sound slot of sound number n, or false outside the scene's table.
bool SoundSlot(Engine& e, int32_t n, int32_t& slot) {
  const auto& table = e.scene.SoundTable;
  if (n < 0 || size_t(n) >= table.size()) return false;
  slot = table[size_t(n)];
  return true;
}

const PxtoneApi* Pxtone(Engine& e) {
  const PxtoneApi& px = e.shell.pxtone;
  return px.Bound() ? &px : nullptr;
}

// A value from slot a4 when it is given, else the literal a3; `scale` multiplies the
// slot's value before it is truncated.
int32_t ValueArg(Engine& e, int32_t object, int32_t a3, int32_t a4, double scale = 1.0) {
  return a4 != 0 ? TruncToInt(GetVar(e, object, a4) * scale) : a3;
}

// A slot's value truncated; slot 0 reads 0.
int32_t SlotOrZero(Engine& e, int32_t object, int32_t slot) {
  return slot != 0 ? SlotInt(e, object, slot) : 0;
}

void ReportPxtoneFailure(Engine& e, const PxtoneApi& px, bool loop) {
  bool& unreported =
      loop ? e.script.PxtoneLoopFailureUnreported : e.script.PxtoneOnceFailureUnreported;
  if (!unreported) return;
  unreported = false;
  std::string text;
  if (const char* last = px.GetLastError ? px.GetLastError() : nullptr) {
    size_t n = 0;
    while (n < kPxtoneErrorMax && last[n] != '\0') ++n;
    text.assign(last, n);
  }
  ShowMessage(e, "audio【再生】関数: pxtone: " + platform::Cp932ToUtf8(text));
}

// A pxtone tune plays only when none streams, so a script may run the play every frame.
void PlayPxtone(Engine& e, const AudioRecord& a, bool loop) {
  const PxtoneApi* px = Pxtone(e);
  if (!px || px->TuneIsStreaming()) return;
  px->TuneRelease();
  // The library opens the file itself: it gets the file already opened inside the game
  // folder, and a name that opens nothing there counts as a tune that does not load.
  auto file = e.platform.files->Open(a.Name);
  if (!file || !px->TuneLoad(nullptr, nullptr, file->OpenName().c_str())) {
    ReportPxtoneFailure(e, *px, loop);
    return;
  }
  px->TuneSetLoop(loop ? 1 : 0);
  px->TuneStart(0, 0);
}

}  // namespace

void CmdAudioPlay(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  AudioRecord* a = AudioArg(e, object, a1, a2);
  if (!a) {
    ShowMessage(e, kAudioRangeMessage);
    return;
  }
  bool loop = a3 != 0;
  switch (a->Type) {
    case kAudioMedia:
      if (loop)
        Tunes(e).MediaPlayLoop(e, a->MediaSlot, kAllCopies);
      else
        Tunes(e).MediaPlay(e, a->MediaSlot, kAllCopies);
      break;
    case kAudioPxtone:
      PlayPxtone(e, *a, loop);
      break;
    case kAudioOgg:
      // The stream is refilled only here: a script keeps running this while the tune sounds.
      moSound::PlayStream(e, a->SoundSlot, a->Stream.get(), loop, kAllVoices);
      break;
    default:
      break;
  }
}

void CmdAudioStop(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  AudioRecord* a = AudioArg(e, object, a1, a2);
  if (!a) return;
  switch (a->Type) {
    case kAudioMedia:
      Tunes(e).MediaStop(e, a->MediaSlot, kAllCopies);
      break;
    case kAudioPxtone:
      if (const PxtoneApi* px = Pxtone(e)) px->TuneStop();
      break;
    case kAudioOgg:
      moSound::StopStream(e, a->SoundSlot, a->Stream.get());
      break;
    default:
      break;
  }
}

void CmdSoundPlay(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  int32_t slot = -1;
  if (!SoundSlot(e, IntOperand(e, object, a2, a1), slot)) {
    ShowMessage(e, kSoundRangeMessage);
    return;
  }
  // The voice about to play sounds at the master volume.
  if (e.sound.Ready) moSound::ResetVolume(e, slot, kCurrentVoice);
  if (a3 != 0)
    moSound::PlayLoop(e, slot, kAllVoices);
  else
    moSound::Play(e, slot, kAllVoices);
}

void CmdStopSound(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  int32_t slot = -1;
  if (SoundSlot(e, IntOperand(e, object, a2, a1), slot)) moSound::Stop(e, slot, kAllVoices);
}

void CmdStopMidi(Engine& e, int32_t, int32_t, int32_t, int32_t, int32_t) { Tunes(e).StopMidi(e); }

void CmdCdPlay(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  TuneDevices& t = Tunes(e);
  // MCI answers "true" or "false"; only a present and ready disc is played.
  auto yes = [&](const char* command) {
    std::string answer;
    t.SendMciString(e, command, answer);
    return !answer.empty() && answer[0] == 't';
  };
  if (!yes("status cdaudio media present") || !yes("status cdaudio ready")) return;
  int32_t track = IntOperand(e, object, a2, a1);
  t.ReadCdTracks(e);
  t.PlayCdTrack(e, track);
}

void CmdStopCdAudio(Engine& e, int32_t, int32_t, int32_t, int32_t, int32_t) {
  TuneDevices& t = Tunes(e);
  if (!t.CdAudioOpen(e)) return;
  std::string answer;
  t.SendMciString(e, "stop cdaudio", answer);
  t.SendMciString(e, "close cdaudio", answer);
  t.MarkCdAudioClosed(e);
}

void CmdMidiPlay(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  int32_t n = IntOperand(e, object, a2, a1);
  Tunes(e).PlayMidi(e, "music" + std::to_string(n) + ".mid", a3 != 0);
}

void CmdAudioVolume(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AudioRecord* a = AudioArg(e, object, a1, a2);
  if (!a) return;
  int32_t volume = ValueArg(e, object, a3, a4);
  switch (a->Type) {
    case kAudioMedia:
      Tunes(e).MediaSetVolume(e, a->MediaSlot, volume, kAllCopies);
      break;
    case kAudioPxtone:
      if (const PxtoneApi* px = Pxtone(e))
        px->TuneSetVolume(volume > 10000 ? 1.0 : volume / 10000.0);
      break;
    case kAudioOgg:
      moSound::SetVolume(e, a->SoundSlot, volume, kAllVoices);
      break;
    default:
      break;
  }
}

void CmdAudioPan(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AudioRecord* a = AudioArg(e, object, a1, a2);
  if (!a) return;
  int32_t pan = ValueArg(e, object, a3, a4);
  if (a->Type == kAudioMedia)
    Tunes(e).MediaSetBalance(e, a->MediaSlot, pan, kAllCopies);
  else if (a->Type == kAudioOgg)
    moSound::SetPan(e, a->SoundSlot, pan, kAllVoices);
}

void CmdAudioPause(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  AudioRecord* a = AudioArg(e, object, a1, a2);
  if (!a) return;
  switch (a->Type) {
    case kAudioMedia:
      Tunes(e).MediaTogglePause(e, a->MediaSlot, kAllCopies);
      break;
    case kAudioPxtone:
      if (const PxtoneApi* px = Pxtone(e)) SetRetVal(e, object, px->TuneStop());
      break;
    case kAudioOgg:
      // The voices stop where they are; the decoder keeps its place.
      moSound::Stop(e, a->SoundSlot, kAllVoices);
      break;
    default:
      break;
  }
}

void CmdPlaySoundEx(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  int32_t slot = -1;
  if (!SoundSlot(e, a1, slot)) {
    ShowMessage(e, kSoundRangeMessage);
    return;
  }
  int32_t volume = SlotOrZero(e, object, a2);
  int32_t step = SlotOrZero(e, object, a3);
  int32_t pan = SlotOrZero(e, object, a4);
  moSound::SetVolume(e, slot, volume, kCurrentVoice);
  moSound::SetFrequency(e, slot, step, kCurrentVoice);
  moSound::SetPan(e, slot, pan, kCurrentVoice);
  moSound::Play(e, slot, kCurrentVoice);
}

void CmdAudioSeek(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AudioRecord* a = AudioArg(e, object, a1, a2);
  if (!a) return;
  if (a->Type == kAudioMedia) {
    // A variable gives the position in hundredths of the player's 0-10000 scale.
    Tunes(e).MediaSeek(e, a->MediaSlot, ValueArg(e, object, a3, a4, 100.0), kAllCopies);
  } else if (a->Type == kAudioPxtone) {
    if (const PxtoneApi* px = Pxtone(e)) px->TuneStart(ValueArg(e, object, a3, a4), 0);
  }
}

void CmdAudioSpeed(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AudioRecord* a = AudioArg(e, object, a1, a2);
  if (!a || a->Type != kAudioMedia) return;
  Tunes(e).MediaSetRate(e, a->MediaSlot, ValueArg(e, object, a3, a4, 100.0), kAllCopies);
}
