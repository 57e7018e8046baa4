/*
 * Loads short sounds whole into a fixed table of slots and plays, stops and adjusts their voices.
 * A load finds a free slot, takes a format block and samples from a wave file, an Ogg file or a
 * resource, tried in that order, and copies the samples into the voices. The slot is marked in use
 * only at the end, and the other operations reach it through that mark. Init has to succeed before
 * anything can be loaded. Each slot also keeps a ResetArmed state, which decides whether a play
 * first restores the default rate, pan and volume.
 */
#include "media/sound/mo_sound.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "common/budgeted_read.h"
#include "common/bytes.h"
#include "common/numeric.h"
#include "engine.h"
#include "media/error_box.h"
#include "media/sound/ogg_file.h"
#include "media/sound/riff_wave.h"
#include "media/sound/sound_slots.h"

namespace moSound {

namespace detail {

Slot* UsedSlot(Engine& e, int slot) {
  if (!e.sound.Ready || slot < 0 || slot >= kSlotCount) return nullptr;
  Slot& s = e.sound.Slots[slot];
  return s.InUse ? &s : nullptr;
}

// Picks the lowest free slot but does not reserve it: the loader sets InUse after everything has
// worked, so a slot whose load fails still counts as free.
int CheckLoad(Engine& e, const char* where, const std::string& name, int voices,
              int32_t& voiceCount) {
  // A negative count is taken by its size, so -3 asks for 3 voices. Widening before the sign
  // change keeps the lowest int from overflowing.
  int64_t count = voices < 0 ? -int64_t(voices) : int64_t(voices);
  if (count > kMaxVoices) {
    ShowError(e, where, "ミックス数が多過ぎます");
    return -1;
  }
  // A sound without voices could never play: it gets one.
  voiceCount = count == 0 ? 1 : static_cast<int32_t>(count);
  int slot = -1;
  for (int i = 0; i < kSlotCount; ++i) {
    if (!e.sound.Slots[i].InUse) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    ShowError(e, where, "オブジェクト数が多過ぎます");
    return -1;
  }
  if (name.size() > kMaxNameLength) {
    ShowError(e, where, "ファイル名またはリソース名が長すぎます");
    return -1;
  }
  return slot;
}

bool CreateVoice(Engine& e, const char* where, Slot& s, int i, const platform::WaveFormat& format,
                 uint32_t bytes) {
  bool globalFocus = (e.shell.WindowFlags & 2) != 0;
  platform::AudioError error = platform::AudioError::None;
  s.Voices[i] = e.platform.audio->CreateBuffer(format, bytes, globalFocus, &error);
  if (s.Voices[i]) return true;
  ShowError(e, where, "サウンドバッファが生成できません" + ErrorCodeText(uint32_t(error)));
  return false;
}

void ReportLockFailure(Engine& e, const char* where) {
  ShowError(e, where, "サウンドバッファがロックできないため初期化に失敗しました");
}

// Runs over kMaxVoices entries, not VoiceCount, so a slot whose voices were only partly created is
// cleared too. The count returns to 1 rather than 0 because the round-robin step divides by it.
// ResetArmed at -1 keeps the slot out of the reset logic: Stop re-arms only values of 0 or more.
void FreeVoices(Slot& s) {
  for (int i = 0; i < kMaxVoices; ++i) {
    if (s.Voices[i]) s.Voices[i]->Stop();
    s.Voices[i].reset();
    s.VoiceVolume[i] = 0;
    s.VoiceFrequency[i] = 0;
    s.VoicePan[i] = 0;
  }
  s.VoiceCount = 1;
  s.CurrentVoice = 0;
  s.ResetArmed = -1;
  s.BaseFrequency = 0;
  s.Held.Release();
}

// The slot must be in use and lie in the engine's table: its index is worked out from its address,
// and ResetVolume looks it up again. ResetArmed at 1 then blocks further resets until Stop sets it
// to 0.
void ResetSound(Engine& e, Slot& s) {
  for (int i = 0; i < s.VoiceCount; ++i) {
    if (!s.Voices[i]) continue;
    s.VoiceFrequency[i] = s.BaseFrequency;
    s.Voices[i]->SetFrequency(s.BaseFrequency);
    s.VoicePan[i] = 0;
    s.Voices[i]->SetPan(0);
  }
  int slot = static_cast<int>(&s - e.sound.Slots.data());
  ResetVolume(e, slot, -1);
  s.ResetArmed = 1;
  // The number is dropped, but drawing it moves the engine's generator on, so removing the call
  // would change the numbers drawn afterwards.
  e.random.Next();
}

void Restart(Slot& s, int i, bool loop) {
  platform::SoundBuffer& v = *s.Voices[i];
  v.Stop();
  v.SetCurrentPosition(0);
  v.Play(loop);
}

}  // namespace detail

using detail::ForVoices;
using detail::UsedSlot;

namespace {

constexpr const char* kLoadPlace = "moSound::LoadObject";

// An Ogg Vorbis file decoded whole into 16-bit PCM. False when the file is not Ogg Vorbis;
// `noMemory` tells a file whose samples cannot be held.
bool DecodeWholeOgg(platform::GameFile file, std::vector<uint8_t>& format,
                    std::vector<uint8_t>& data, BudgetLease& budget, bool& noMemory) {
  noMemory = false;
  OggFile ogg;
  if (!ogg.Open(std::move(file))) return false;
  int64_t frames = ogg.PcmTotal();
  // A length the decoder cannot give is no Ogg file we can load.
  if (frames < 0) return false;
  // Two bytes per sample: one second of stereo at 44100 Hz is 44100 * 2 * 2 = 176400 bytes.
  uint64_t total = uint64_t(frames) * uint64_t(ogg.Channels()) * 2;
  if (total > platform::kBufferBytesMax || !budget.Take(total)) {
    noMemory = true;
    return false;
  }
  try {
    data.assign(total, 0);
  } catch (const std::bad_alloc&) {
    noMemory = true;
    return false;
  }
  uint64_t got = 0;
  while (got < total) {
    long n = ogg.Read(data.data() + got, static_cast<int>(std::min<uint64_t>(4096, total - got)));
    // The end and a decoder error both finish the loop. What was decoded is kept, and the data is
    // cut to it so that the header's size agrees.
    if (n <= 0) break;
    got += uint64_t(n);
  }
  data.resize(got);
  uint8_t header[kWaveHeaderSize];
  BuildWaveHeader(header, static_cast<uint16_t>(ogg.Channels()), ogg.Rate(),
                  static_cast<uint32_t>(got));
  format.assign(header + 20, header + 36);
  format.resize(kWaveFormatExSize, 0);
  return true;
}

// A program resource: a whole RIFF WAVE image, format block at byte 20, data size at byte
// 40, samples from byte 44.
bool FindResource(Engine& e, const std::string& name, std::vector<uint8_t>& format,
                  std::vector<uint8_t>& data) {
  std::string key = name;
  // Resource keys must be stored in upper case to be found here. The unsigned cast is needed
  // because toupper is undefined for negative char values other than EOF.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = e.sound.Resources.find(key);
  if (it == e.sound.Resources.end()) return false;
  const std::vector<uint8_t>& image = it->second;
  if (image.size() < kWaveHeaderSize) return false;
  uint32_t size = LoadU32(&image[40]);
  // The subtraction cannot wrap, as the image has at least 44 bytes; one of 100 bytes may claim up
  // to 56 bytes of samples.
  if (size > image.size() - kWaveHeaderSize) return false;
  format.assign(image.begin() + 20, image.begin() + 36);
  format.resize(kWaveFormatExSize, 0);
  data.assign(image.begin() + kWaveHeaderSize, image.begin() + kWaveHeaderSize + size);
  return true;
}

// A voice of 0 or more is restarted directly and leaves the round-robin position alone. Any
// negative voice starts just the current one and moves on: with 3 voices the starts go 0, 1, 2, 0,
// so earlier plays can ring out. Only -2 can trigger the reset.
void PlayVoices(Engine& e, int slot, int voice, bool loop) {
  Slot* s = UsedSlot(e, slot);
  if (!s) return;
  if (voice >= 0) {
    if (voice < s->VoiceCount && s->Voices[voice]) detail::Restart(*s, voice, loop);
    return;
  }
  if (voice == -2 && s->ResetArmed == 0) detail::ResetSound(e, *s);
  int cur = s->CurrentVoice;
  if (cur < 0 || cur >= s->VoiceCount) cur = 0;
  if (s->Voices[cur]) detail::Restart(*s, cur, loop);
  s->CurrentVoice = (cur + 1) % s->VoiceCount;
}

// Samples beyond the memory budget are a buffer the device had no memory for.
void ReportOverBudget(Engine& e) {
  ShowError(e, kLoadPlace,
            "サウンドバッファが生成できません" +
                ErrorCodeText(uint32_t(platform::AudioError::OutOfMemory)));
}

}  // namespace

int Init(Engine& e) {
  if (!e.platform.audio) return 0;
  for (Slot& s : e.sound.Slots) detail::FreeVoices(s);
  e.platform.audio->mixer().SetAppActive(e.shell.AppActive != 0);
  e.sound.Ready = true;
  return 1;
}

void Release(Engine& e) {
  if (!e.sound.Ready) return;
  // Ready has to stay true until the loop is done, or UsedSlot would refuse every slot and no
  // voice would be freed.
  for (int i = 0; i < kSlotCount; ++i) ReleaseObject(e, i);
  e.sound.Ready = false;
}

void SetAppActive(Engine& e, bool active) {
  if (e.platform.audio) e.platform.audio->mixer().SetAppActive(active);
}

int ReadWaveFile(const platform::GameFile& file, std::vector<uint8_t>& format,
                 std::vector<uint8_t>& data, BudgetLease& budget) {
  format.clear();
  data.clear();
  std::vector<uint8_t> bytes;
  ReadResult read = ReadWithinBudget(file, kLargestRiffFile, budget, bytes);
  if (read == ReadResult::OverBudget) return 2;
  if (read != ReadResult::Ok) return 1;
  // The samples are a copy of part of the file.
  if (!budget.Take(bytes.size())) return 2;
  return ParseRiffWave(bytes, format, data) ? 0 : 1;
}

int LoadObject(Engine& e, const std::string& name, int voices) {
  if (!e.sound.Ready) return -1;
  int32_t voiceCount = 1;
  int slot = detail::CheckLoad(e, kLoadPlace, name, voices, voiceCount);
  if (slot < 0) return -1;

  // The file and its samples count against the memory budget while the sound loads, the
  // voices' copies for as long as the slot keeps them.
  BudgetLease loading(e.budget);
  std::vector<uint8_t> format, data;
  // Opened once: the bytes read as a wave file are those decoded as Ogg when they are not.
  std::optional<platform::GameFile> file = e.platform.files->Open(name);
  int read = file ? ReadWaveFile(*file, format, data, loading) : 1;
  // Running out of budget ends the load here; a missing, unreadable or non-wave file goes on to
  // the Ogg decoder and then the resources.
  if (read == 2) {
    ReportOverBudget(e);
    return -1;
  }
  if (read != 0) {
    bool noMemory = false;
    if (!file || !DecodeWholeOgg(std::move(*file), format, data, loading, noMemory)) {
      if (noMemory) {
        ShowError(e, kLoadPlace, "メモリが確保できないため、Oggファイルの読み込みに失敗しました。");
        return -1;
      }
      if (!FindResource(e, name, format, data)) {
        ShowError(e, kLoadPlace, "WAVEリソースが見つかりません");
        return -1;
      }
    }
  }
  platform::WaveFormat wf;
  // The result needs no test: each of the three sources gives a block of at least 18 bytes, and 16
  // are enough.
  FormatFromBlock(format, wf);

  Slot& s = e.sound.Slots[slot];
  s.Held = BudgetLease(e.budget);
  if (!s.Held.Take(uint64_t(voiceCount) * data.size())) {
    ReportOverBudget(e);
    return -1;
  }
  auto fill = [&](platform::SoundBuffer& b) {
    platform::LockSpans spans;
    if (!b.Lock(0, 0, spans)) return false;
    // The lock may give the region in two pieces, the second going on where the first ended. Both
    // copies are limited by the samples left, so neither reads past the data.
    size_t n = std::min<size_t>(spans.firstBytes, data.size());
    std::memcpy(spans.first, data.data(), n);
    if (spans.second) {
      size_t m = std::min<size_t>(spans.secondBytes, data.size() - n);
      std::memcpy(spans.second, data.data() + n, m);
    }
    return b.Unlock(spans);
  };
  if (!detail::CreateVoices(e, kLoadPlace, s, voiceCount, voices, wf,
                            static_cast<uint32_t>(std::min<size_t>(data.size(), UINT32_MAX)), fill))
    return -1;
  s.InUse = true;
  s.Name = name;
  return slot;
}

void ReleaseObject(Engine& e, int slot) {
  Slot* s = UsedSlot(e, slot);
  if (!s) return;
  s->Name.clear();
  s->InUse = false;
  detail::FreeVoices(*s);
}

void Play(Engine& e, int slot, int voice) { PlayVoices(e, slot, voice, false); }

void PlayLoop(Engine& e, int slot, int voice) { PlayVoices(e, slot, voice, true); }

// Any negative voice, -2 included, stops all of them, and only that path touches ResetArmed.
void Stop(Engine& e, int slot, int voice) {
  Slot* s = UsedSlot(e, slot);
  if (!s) return;
  if (voice >= 0) {
    if (voice < s->VoiceCount && s->Voices[voice]) {
      s->Voices[voice]->Stop();
      s->Voices[voice]->SetCurrentPosition(0);
    }
    return;
  }
  // Stopping every voice re-arms the reset of a multi-voice sound.
  if (s->ResetArmed >= 0) s->ResetArmed = 0;
  for (int i = 0; i < s->VoiceCount; ++i) {
    if (!s->Voices[i]) continue;
    s->Voices[i]->Stop();
    s->Voices[i]->SetCurrentPosition(0);
  }
}

void SetVolume(Engine& e, int slot, int value, int voice) {
  Slot* s = UsedSlot(e, slot);
  if (!s) return;
  // The result is an attenuation with 0 as full volume: value 5000 at a master volume of 0.5 gives
  // 2500 - 10000 = -7500.
  int64_t v = int64_t(TruncToInt(double(value) * double(e.script.sSndVol))) - 10000;
  int32_t volume = static_cast<int32_t>(std::clamp<int64_t>(v, -10000, 0));
  ForVoices(*s, voice, [&](int i) {
    s->VoiceVolume[i] = volume;
    s->Voices[i]->SetVolume(volume);
  });
}

// A master volume of 0.5 gives -10000 + 5000 = -5000, the same as SetVolume with a value of 10000.
void ResetVolume(Engine& e, int slot, int voice) {
  Slot* s = UsedSlot(e, slot);
  if (!s) return;
  // Not clamped: a master volume above 1 gives a value the buffer refuses, and the voice
  // keeps the attenuation it had.
  int64_t v = -10000 - int64_t(TruncToInt(double(e.script.sSndVol) * -10000.0));
  int32_t volume = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  ForVoices(*s, voice, [&](int i) {
    s->VoiceVolume[i] = volume;
    s->Voices[i]->SetVolume(volume);
  });
}

void SetFrequency(Engine& e, int slot, int value, int voice) {
  Slot* s = UsedSlot(e, slot);
  if (!s) return;
  // The shift counts from the sound's own rate, so repeated calls do not add up. At 44100 Hz, -100
  // gives 34100 Hz, while -500 gives -5900, which the clamp raises to the minimum.
  int64_t hz = int64_t(s->BaseFrequency) + int64_t(value) * 100;
  uint32_t frequency = static_cast<uint32_t>(
      std::clamp<int64_t>(hz, platform::kFrequencyMin, platform::kFrequencyMax));
  ForVoices(*s, voice, [&](int i) {
    s->VoiceFrequency[i] = frequency;
    s->Voices[i]->SetFrequency(frequency);
  });
}

void SetPan(Engine& e, int slot, int value, int voice) {
  Slot* s = UsedSlot(e, slot);
  if (!s) return;
  int32_t pan = std::clamp(value, platform::kPanLeft, platform::kPanRight);
  ForVoices(*s, voice, [&](int i) {
    s->VoicePan[i] = pan;
    s->Voices[i]->SetPan(pan);
  });
}

}  // namespace moSound
