/*
 * Plays Ogg files as streams through a looping buffer that is refilled by halves. LoadObjectOgg
 * opens the decoder, sizes the buffer and fills it; PlayStream, called again and again, starts a
 * voice and decodes new data into the half the play position has left. The decoder, the half size
 * and the half due next live in a StreamBlock, which the caller owns and must pass back with its
 * slot.
 */
#include <cstring>

#include "engine.h"
#include "media/sound/mo_sound.h"
#include "media/sound/ogg_file.h"
#include "media/sound/sound_slots.h"

namespace moSound {
namespace {

constexpr const char* kStreamPlace = "moSound::LoadObjectOgg";

// Reads in a row that bring nothing (decoder errors, or an empty stream right after the
// seek back to its start) before the stream is taken as ended; without a bound a broken
// file would hold the frame forever.
constexpr int kMaxFailedReads = 64;

// Fills a locked region from the decoder; false when there is nothing to fill.
void FillSpans(StreamBlock* block, const platform::LockSpans& spans, bool loop) {
  bool ended = false;
  DecodeOgg(block, spans.first, spans.firstBytes, loop, ended);
  if (spans.second) DecodeOgg(block, spans.second, spans.secondBytes, loop, ended);
}

bool Refill(platform::SoundBuffer& v, StreamBlock* block, uint32_t offset, uint32_t bytes,
            bool loop) {
  platform::LockSpans spans;
  // A failed lock decodes nothing, so the stream keeps its place and PlayStream tries the same
  // half again on its next call.
  if (!v.Lock(offset, bytes, spans)) return false;
  FillSpans(block, spans, loop);
  v.Unlock(spans);
  return true;
}

}  // namespace

uint32_t DecodeOgg(StreamBlock* block, uint8_t* buffer, uint32_t length, bool loop, bool& ended) {
  if (!buffer) {
    ended = true;
    return 0;
  }
  ended = false;
  // Clearing first leaves silence wherever the decoder brings too little.
  std::memset(buffer, 0, length);
  if (!block || !block->Decoder) {
    ended = true;
    return 0;
  }
  OggFile& ogg = *block->Decoder;
  uint32_t got = 0;
  int failed = 0;
  while (got < length) {
    long n = ogg.Read(buffer + got, static_cast<int>(std::min<uint32_t>(4096, length - got)));
    if (n > 0) {
      got += static_cast<uint32_t>(n);
      failed = 0;
      continue;
    }
    // A successful read sets the count back to 0, so only the 65th fruitless read in a row gives
    // up; errors before that are simply tried again.
    if (++failed > kMaxFailedReads) {
      ended = true;
      break;
    }
    if (n == 0) {
      if (!loop || !ogg.SeekStart()) {
        ended = true;
        break;
      }
    }
  }
  return got;
}

int LoadObjectOgg(Engine& e, const std::string& name, std::unique_ptr<StreamBlock>& block,
                  int voices) {
  if (!e.sound.Ready) return -1;
  int32_t voiceCount = 1;
  int slot = detail::CheckLoad(e, kStreamPlace, name, voices, voiceCount);
  if (slot < 0) return -1;

  // Any block the caller still held is destroyed here, even if opening the file then fails.
  block = std::make_unique<StreamBlock>();
  auto file = e.platform.files->Open(name);
  if (!file) return -1;
  block->Decoder = std::make_unique<OggFile>();
  if (!block->Decoder->Open(std::move(*file))) return -1;

  const OggFile& ogg = *block->Decoder;
  platform::WaveFormat format;
  format.formatTag = 1;
  format.channels = static_cast<uint16_t>(ogg.Channels());
  format.samplesPerSec = ogg.Rate();
  format.blockAlign = static_cast<uint16_t>(ogg.Channels() * 2);
  format.bitsPerSample = 16;
  format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
  uint64_t bytes = uint64_t(format.avgBytesPerSec);
  if (bytes > platform::kBufferBytesMax) bytes = 0;  // refused by the buffer below

  Slot& s = e.sound.Slots[slot];
  StreamBlock* b = block.get();
  auto fill = [&](platform::SoundBuffer& v) {
    platform::LockSpans spans;
    if (!v.Lock(0, 0, spans)) return false;
    FillSpans(b, spans, false);
    return v.Unlock(spans);
  };
  if (!detail::CreateVoices(e, kStreamPlace, s, voiceCount, voices, format,
                            static_cast<uint32_t>(bytes), fill))
    return -1;
  // The halves split on a whole frame, so every refill starts on a sample.
  uint32_t align = format.blockAlign ? format.blockAlign : 1;
  // At 11025 Hz mono the buffer has 22050 bytes; half is 11025, rounded down to 11024 for 2-byte
  // frames, and the second half takes the remaining 11026.
  b->HalfSize = static_cast<uint32_t>(bytes / 2) / align * align;
  b->NextHalf = 0;
  s.InUse = true;
  s.Name = name;
  return slot;
}

// The buffer itself is always played looping; `loop` only decides whether the decoder starts over
// at the end of the stream.
void PlayStream(Engine& e, int slot, StreamBlock* block, bool loop, int voice) {
  if (!block) return;
  Slot* s = detail::UsedSlot(e, slot);
  if (!s) return;
  if (voice >= 0) {
    if (voice < s->VoiceCount && s->Voices[voice] && !s->Voices[voice]->IsPlaying())
      detail::Restart(*s, voice, true);
    return;
  }
  int cur = s->CurrentVoice;
  if (cur < 0 || cur >= s->VoiceCount) cur = 0;
  if (s->Voices[cur] && !s->Voices[cur]->IsPlaying()) {
    if (voice == -2 && s->ResetArmed == 0) detail::ResetSound(e, *s);
    detail::Restart(*s, cur, true);
    s->CurrentVoice = (cur + 1) % s->VoiceCount;
  }

  platform::SoundBuffer* v = s->Voices[s->CurrentVoice].get();
  if (!v) return;
  uint32_t cursor = v->CurrentPosition();
  uint32_t half = block->HalfSize;
  // A half is rewritten only once the cursor is in the other one. With halves of 88200 bytes, a
  // cursor at 90000 lets the first be refilled, and the second follows after the wrap. Calls must
  // come before the cursor crosses the next half, or old samples are heard again.
  if (block->NextHalf == 0 && cursor >= half) {
    if (Refill(*v, block, 0, half, loop)) block->NextHalf = 1;
  } else if (block->NextHalf == 1 && cursor < half) {
    if (Refill(*v, block, half, v->Size() - half, loop)) block->NextHalf = 0;
  }
}

void StopStream(Engine& e, int slot, StreamBlock* block) {
  if (!block) return;
  Slot* s = detail::UsedSlot(e, slot);
  if (!s) return;
  // The decoder is rewound before the refill so that the buffers hold the opening of the stream
  // again, and the voices are stopped first so the rewrite is not heard.
  if (block->Decoder) block->Decoder->SeekStart();
  Stop(e, slot, -1);
  for (int i = 0; i < s->VoiceCount; ++i) {
    if (s->Voices[i]) Refill(*s->Voices[i], block, 0, 0, false);
  }
  block->NextHalf = 0;
}

}  // namespace moSound
