#pragma once
#include <string>

#include "gamedata/game.h"
#include "media/music/media_player.h"
#include "media/sound/sound_fixture.h"
#include "shell/window_proc.h"

// The media players of a fresh engine on the null platform, with their event messages.
class MediaPlayerFixture : public SoundTest {
 protected:
  explicit MediaPlayerFixture(uint32_t outputRate = 44100) : SoundTest({}, outputRate) {}

  moMusic::MediaPlayer& player(int i) { return e().music.Media.Players[size_t(i)]; }
  platform::MediaGraph& graph(int i, int copy = 0) { return *player(i).Graphs[size_t(copy)]; }
  // Media-event messages waiting in the window's queue.
  int PendingEvents() {
    int n = 0;
    for (const auto& m : platform_->nullWindow().queue) n += m.message == platform::WM_MEDIA_EVENT;
    return n;
  }
  // Hands every queued message to the window procedure, as the main loop does.
  void DispatchMessages() {
    platform::Msg m;
    while (platform_->nullWindow().PeekMessage(m)) WindowProc(e(), m);
  }
};

// A one-scene game of 320 x 240 whose only tune record names `tune`, played by the scene's
// script at its first frame (looping or once). `files` adds statements to the description
// (such as a `copy` of the tune file).
gamedata::Game TunePlayingGame(const std::string& tune, bool loop, const std::string& files = "");
