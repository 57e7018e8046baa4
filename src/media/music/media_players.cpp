/*
 * Gives scripts numbered access to a fixed table of media players. MediaOpen hands out a number,
 * and the other commands look the player up by it, bring their values into range and pass them on;
 * a number outside the table does nothing. PumpMediaEvents and ToggleMediaPauseAll work on many
 * players at once instead.
 */
#include "media/music/media_players.h"

#include <algorithm>

#include "common/numeric.h"
#include "engine.h"
#include "media/music/mo_music.h"

namespace {

moMusic::MediaPlayer* Player(Engine& e, int32_t player) {
  if (player < 0 || player >= moMusic::kMediaPlayerCount) return nullptr;
  return &e.music.Media.Players[size_t(player)];
}

}  // namespace

int32_t MediaOpen(Engine& e, const std::string& name, int32_t copies) {
  auto& players = e.music.Media.Players;
  for (int32_t i = 0; i < moMusic::kMediaPlayerCount; ++i) {
    if (players[size_t(i)].InUse) continue;
    // The result is not looked at: a failed open leaves InUse at 0, so the number returned still
    // belongs to a free player and the next call can hand it out again.
    players[size_t(i)].Open(e, name, copies);
    return i;
  }
  return moMusic::kMediaPlayerCount;
}

void MediaPlay(Engine& e, int32_t player, int32_t copy) {
  if (auto* p = Player(e, player)) p->Play(copy);
}

void MediaPlayLoop(Engine& e, int32_t player, int32_t copy) {
  if (auto* p = Player(e, player)) p->PlayLoop(copy);
}

void MediaStop(Engine& e, int32_t player, int32_t copy) {
  if (auto* p = Player(e, player)) p->Stop(copy);
}

void MediaTogglePause(Engine& e, int32_t player, int32_t copy) {
  if (auto* p = Player(e, player)) p->TogglePause(copy);
}

void MediaSetRate(Engine& e, int32_t player, int32_t value, int32_t copy) {
  auto* p = Player(e, player);
  if (!p) return;
  // Keeps the rate above zero: 1 gives 0.0001, 20000 gives double speed.
  if (value < 1) value = 1;
  p->SetRate(double(value) * 0.0001, copy);
}

void MediaSetBalance(Engine& e, int32_t player, int32_t value, int32_t copy) {
  if (auto* p = Player(e, player)) p->SetBalance(std::clamp(value, -10000, 10000), copy);
}

void MediaSetVolume(Engine& e, int32_t player, int32_t value, int32_t copy) {
  auto* p = Player(e, player);
  if (!p) return;
  value = std::clamp(value, 0, 10000);
  // Scales first, then shifts to the player's range of -10000 to 0: value 8000 with sAudVol 0.5
  // gives 4000 - 10000 = -6000.
  p->SetVolume(TruncToInt(double(value) * double(e.script.sAudVol)) - 10000, copy);
}

void MediaSeek(Engine& e, int32_t player, int32_t value, int32_t copy) {
  if (auto* p = Player(e, player)) p->Seek(std::clamp(value, 0, 10000), copy);
}

// Equals MediaSetVolume with 10000: sAudVol 0.75 gives -10000 + 7500 = -2500.
void MediaResetVolume(Engine& e, int32_t player, int32_t copy) {
  if (auto* p = Player(e, player))
    p->SetVolume(-10000 - TruncToInt(double(e.script.sAudVol) * -10000.0), copy);
}

void MediaRelease(Engine& e, int32_t player) {
  if (auto* p = Player(e, player)) p->Release();
}

namespace moMusic {

void PumpMediaEvents(Engine& e) {
  for (MediaPlayer& p : e.music.Media.Players) {
    if (p.InUse) p.TakeEvents();
  }
}

void ToggleMediaPauseAll(Engine& e) {
  const SceneData& s = e.scene;
  if (s.AudioTable.empty() || e.shell.ShutdownStarted || e.shell.BusyFlag) return;
  for (const AudioRecord& a : s.AudioTable) {
    if (a.Type != kAudioMedia) continue;
    // Copies that are not playing are left alone by TogglePause.
    if (auto* p = Player(e, a.MediaSlot)) p->TogglePause(kAllCopies);
  }
}

}  // namespace moMusic
