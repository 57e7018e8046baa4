#include "platform/midi/fluid_synth_setup.h"

#include <mutex>

namespace platform {
namespace {

void Quiet(int, const char*, void*) {}

// The library reports damaged files and missing presets on stderr; the system has its own
// way of failing quietly, so only its panics stay.
void SilenceLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, Quiet, nullptr);
  });
}

}  // namespace

GmSynth::GmSynth(const std::filesystem::path& soundFont, uint32_t rate, bool reverb) {
  if (soundFont.empty()) return;
  SilenceLibraryLog();
  settings_ = new_fluid_settings();
  if (!settings_) return;
  fluid_settings_setnum(settings_, "synth.sample-rate", rate);
  fluid_settings_setint(settings_, "synth.reverb.active", reverb ? 1 : 0);
  fluid_settings_setint(settings_, "synth.chorus.active", 0);
  fluid_settings_setint(settings_, "synth.cpu-cores", 1);
  fluid_settings_setint(settings_, "synth.lock-memory", 0);
  fluid_settings_setnum(settings_, "synth.gain", 0.4);
  fluid_settings_setstr(settings_, "player.timing-source", "sample");
  synth_ = new_fluid_synth(settings_);
  if (!synth_ || fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) Reset();
}

void GmSynth::Reset() {
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
  synth_ = nullptr;
  settings_ = nullptr;
}

}  // namespace platform
