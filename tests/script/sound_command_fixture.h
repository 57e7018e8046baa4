#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "harness/temp_dir.h"
#include "media/sound/mo_sound.h"
#include "media/sound/riff_wave.h"
#include "script/tune_devices.h"
#include "script_fixture.h"

// Records every call of the MIDI, CD-audio and media-player layers as one line of text, and
// answers the MCI status queries from a table.
struct RecordingTunes : TuneDevices {
  std::vector<std::string> calls;
  std::map<std::string, std::string> mciAnswers;
  bool cdOpen = false;

  void Log(const std::string& what, std::initializer_list<int32_t> args = {}) {
    std::string line = what;
    for (int32_t a : args) line += " " + std::to_string(a);
    calls.push_back(line);
  }
  void PlayMidi(Engine&, const std::string& name, bool loop) override {
    Log("PlayMidi " + name, {loop});
  }
  void StopMidi(Engine&) override { Log("StopMidi"); }
  uint32_t SendMciString(Engine&, const std::string& command, std::string& answer) override {
    Log("mci " + command);
    auto it = mciAnswers.find(command);
    answer = it == mciAnswers.end() ? "" : it->second;
    return it == mciAnswers.end() ? 1 : 0;
  }
  void ReadCdTracks(Engine&) override { Log("ReadCdTracks"); }
  void PlayCdTrack(Engine&, int32_t track) override { Log("PlayCdTrack", {track}); }
  bool CdAudioOpen(Engine&) override { return cdOpen; }
  void MarkCdAudioClosed(Engine&) override {
    Log("MarkCdAudioClosed");
    cdOpen = false;
  }
  void MediaPlay(Engine&, int32_t p, int32_t c) override { Log("MediaPlay", {p, c}); }
  void MediaPlayLoop(Engine&, int32_t p, int32_t c) override { Log("MediaPlayLoop", {p, c}); }
  void MediaStop(Engine&, int32_t p, int32_t c) override { Log("MediaStop", {p, c}); }
  void MediaTogglePause(Engine&, int32_t p, int32_t c) override { Log("MediaTogglePause", {p, c}); }
  void MediaSetVolume(Engine&, int32_t p, int32_t v, int32_t c) override {
    Log("MediaSetVolume", {p, v, c});
  }
  void MediaSetBalance(Engine&, int32_t p, int32_t v, int32_t c) override {
    Log("MediaSetBalance", {p, v, c});
  }
  void MediaSeek(Engine&, int32_t p, int32_t v, int32_t c) override { Log("MediaSeek", {p, v, c}); }
  void MediaSetRate(Engine&, int32_t p, int32_t v, int32_t c) override {
    Log("MediaSetRate", {p, v, c});
  }
};

// A pxtone library whose every call is recorded; what it answers is set by the test.
struct FakePxtone {
  std::vector<std::string> calls;
  int streaming = 0;
  int loadResult = 1;
  int stopResult = 7;
  const char* lastError = "tune not found";
};
inline FakePxtone* gPxtone = nullptr;

inline void BindFakePxtone(Engine& e, FakePxtone& fake) {
  gPxtone = &fake;
  PxtoneApi& px = e.shell.pxtone;
  px = PxtoneApi{};
  px.module = &fake;
  px.TuneIsStreaming = [] {
    gPxtone->calls.push_back("IsStreaming");
    return gPxtone->streaming;
  };
  px.TuneRelease = [] {
    gPxtone->calls.push_back("Release");
    return 1;
  };
  px.TuneLoad = [](void*, const char*, const char* name) {
    // The library is handed the file already opened in the game folder; the name of the
    // file that opens is what counts.
    std::error_code ec;
    std::filesystem::path opened = std::filesystem::read_symlink(name, ec);
    if (ec) opened = name;
    gPxtone->calls.push_back("Load " + opened.filename().string());
    return gPxtone->loadResult;
  };
  px.TuneSetLoop = [](int loop) { gPxtone->calls.push_back("SetLoop " + std::to_string(loop)); };
  px.TuneStart = [](int position, int fade) {
    gPxtone->calls.push_back("Start " + std::to_string(position) + " " + std::to_string(fade));
    return 1;
  };
  px.TuneStop = [] {
    gPxtone->calls.push_back("Stop");
    return gPxtone->stopResult;
  };
  px.TuneSetVolume = [](double v) {
    char text[40];
    std::snprintf(text, sizeof text, "SetVolume %.17g", v);  // every bit of the value
    gPxtone->calls.push_back(text);
  };
  px.GetLastError = [] { return gPxtone->lastError; };
}

// The script fixture with a game folder of its own, the sound layer started on the null
// output, the tune layers recorded, and helpers that give the scene its sounds and tunes.
class SoundCommandTest : public ScriptFixture {
 protected:
  explicit SoundCommandTest(uint32_t outputRate = 44100) {
    platform_.files = std::make_unique<platform::GameFolder>(dir_.path());
    platform_.audio = std::make_unique<platform::NullAudio>(outputRate);
    e.shell.AppActive = 1;
    EXPECT_EQ(moSound::Init(e), 1);
    InitCommandTable(e);
    e.script.Tunes = &tunes_;
  }
  ~SoundCommandTest() override { gPxtone = nullptr; }

  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream f(dir_.path() / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A mono 16-bit WAV file of `frames` frames of a ramp at `rate`.
  void WriteWav(const std::string& name, uint32_t rate, uint32_t frames) {
    std::vector<uint8_t> bytes(moSound::kWaveHeaderSize + frames * 2);
    moSound::BuildWaveHeader(bytes.data(), 1, rate, frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
      StoreI16(&bytes[moSound::kWaveHeaderSize + 2 * i], int16_t(1000 + i % 20000));
    WriteFile(name, bytes);
  }
  // Loads a sound of `voices` voices as the scene's next sound number; its slot.
  int AddSound(int voices, uint32_t rate = 22050) {
    std::string name = "s" + std::to_string(e.scene.SoundTable.size()) + ".wav";
    WriteWav(name, rate, rate / 2);
    int slot = moSound::LoadObject(e, name, voices);
    EXPECT_GE(slot, 0) << name;
    e.scene.SoundTable.push_back(slot);
    return slot;
  }
  AudioRecord& AddTune(int32_t type, const std::string& name = "") {
    e.scene.AudioTable.emplace_back();
    AudioRecord& a = e.scene.AudioTable.back();
    a.Type = type;
    a.Name = name;
    return a;
  }
  AudioRecord& AddMedia(int16_t player) {
    AudioRecord& a = AddTune(kAudioMedia, "tune.mid");
    a.MediaSlot = player;
    return a;
  }

  moSound::Slot& SlotOf(int slot) { return e.sound.Slots[size_t(slot)]; }
  platform::SoundBuffer& Voice(int slot, int voice) { return *SlotOf(slot).Voices[size_t(voice)]; }
  platform::NullAudio& out() { return platform_.nullAudio(); }
  std::vector<platform::NullDialog::Box>& boxes() { return platform_.nullDialog().boxes; }

  // Runs the script once, lines separated by new lines.
  void RunScript(const std::string& text) {
    Script(kEvent, text);
    Run();
  }

  TempDir dir_;
  RecordingTunes tunes_;
};
