#include "media/music/media_player.h"

#include "engine.h"

namespace moMusic {

template <class F>
void MediaPlayer::ForCopies(int32_t copy, F f) {
  if (copy >= 0) {
    if (copy < CopyCount && Graphs[size_t(copy)]) f(size_t(copy));
    return;
  }
  for (int32_t c = 0; c < CopyCount; ++c) {
    if (Graphs[size_t(c)]) f(size_t(c));
  }
}

void MediaPlayer::Release() {
  InUse = 0;
  CopyCount = 0;
  Playing.fill(0);
  Looping.fill(0);
  Paused.fill(0);
  for (auto& graph : Graphs) graph.reset();
}

bool MediaPlayer::Open(Engine& e, const std::string& name, int32_t copies) {
  if (copies < 1) return false;
  if (copies >= kMediaCopySlots) copies = kMediaCopiesMax;
  Release();
  // Every name goes through the game folder: a drive-letter path or one that climbs out of
  // the folder opens nothing.
  auto file = e.platform.files->Open(name);
  std::shared_ptr<const platform::MediaFile> media;
  if (file) media = platform::OpenMediaFile(file->OpenName());
  if (!media || !e.platform.media || !e.platform.audio) {
    Release();
    return false;
  }
  CopyCount = copies;
  // `file` stays open until the graphs are made: each graph's decoders open their own
  // reading of it through the descriptor's name as the graph is rendered. A copy whose
  // buffers the load budget has no room for fails the whole open.
  for (int32_t c = 0; c < copies; ++c) {
    auto graph = e.platform.media->Render(*e.platform.audio, media, e.budget);
    if (!graph) {
      Release();
      return false;
    }
    graph->SetNotify(true);
    Graphs[size_t(c)] = std::move(graph);
    Playing[size_t(c)] = Looping[size_t(c)] = Paused[size_t(c)] = 0;
  }
  Graphs[0]->GetAvailable(StartPosition, LatestPosition);
  Duration = Graphs[0]->Duration();
  for (int32_t c = 0; c < copies; ++c) Graphs[size_t(c)]->SetPosition(StartPosition);
  InUse = 1;
  return true;
}

void MediaPlayer::Rewind(int32_t copy) {
  ForCopies(copy, [&](size_t c) { Graphs[c]->SetPosition(StartPosition); });
}

void MediaPlayer::Seek(int32_t value, int32_t copy) {
  int64_t position = Duration * int64_t(value) / 10000;
  ForCopies(copy, [&](size_t c) { Graphs[c]->SetPosition(position); });
}

void MediaPlayer::Start(int32_t copy, bool loop) {
  if (!InUse) return;
  ForCopies(copy, [&](size_t c) {
    if (Playing[c]) return;
    // A looping copy goes round by itself where its graph can, with no gap at its end.
    Graphs[c]->SetLooping(loop);
    Graphs[c]->Run();
    Playing[c] = 1;
    Looping[c] = loop ? 1 : 0;
    Paused[c] = 0;
  });
}

void MediaPlayer::Play(int32_t copy) { Start(copy, false); }

void MediaPlayer::PlayLoop(int32_t copy) { Start(copy, true); }

void MediaPlayer::Stop(int32_t copy) {
  ForCopies(copy, [&](size_t c) {
    if (!Playing[c]) return;
    Graphs[c]->Stop();
    Graphs[c]->SetPosition(StartPosition);
    Playing[c] = Looping[c] = Paused[c] = 0;
  });
}

void MediaPlayer::TogglePause(int32_t copy) {
  ForCopies(copy, [&](size_t c) {
    if (!Playing[c]) return;
    if (!Paused[c]) {
      Graphs[c]->Pause();
      Paused[c] = 1;
    } else {
      Graphs[c]->Run();
      Paused[c] = 0;
    }
  });
}

void MediaPlayer::SetRate(double rate, int32_t copy) {
  if (!InUse) return;
  ForCopies(copy, [&](size_t c) { Graphs[c]->SetRate(rate); });
}

void MediaPlayer::SetVolume(int32_t volume, int32_t copy) {
  if (!InUse) return;
  ForCopies(copy, [&](size_t c) { Graphs[c]->SetVolume(volume); });
}

void MediaPlayer::SetBalance(int32_t balance, int32_t copy) {
  if (!InUse) return;
  ForCopies(copy, [&](size_t c) { Graphs[c]->SetBalance(balance); });
}

void MediaPlayer::TakeEvents() {
  for (int32_t i = 0; i < CopyCount; ++i) {
    int32_t code = 0;
    // A stop below may release nothing, but re-read the graph each time all the same.
    while (Graphs[size_t(i)] && Graphs[size_t(i)]->GetEvent(code)) {
      if (code == platform::kMediaComplete) {
        if (Looping[size_t(i)])
          Rewind(i);
        else
          Stop(i);
      } else if (code == platform::kMediaUserAbort) {
        Stop(i);
      }
    }
  }
}

}  // namespace moMusic
