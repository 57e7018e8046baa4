#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/mci/cdaudio.h"
#include "platform/midi/midi.h"
#include "platform/window/window.h"

namespace platform {

// Results of a command string. Callers only tell 0 (done) from the rest.
enum MciError : uint32_t {
  MCI_OK = 0,
  MCIERR_UNRECOGNIZED_COMMAND = 261,
  MCIERR_HARDWARE = 262,
  MCIERR_INVALID_DEVICE_NAME = 263,
  MCIERR_CANNOT_LOAD_DRIVER = 266,
  MCIERR_MISSING_PARAMETER = 273,
  MCIERR_FILE_NOT_FOUND = 275,
  MCIERR_DEVICE_NOT_READY = 276,
  MCIERR_OUTOFRANGE = 282,
  MCIERR_DEVICE_OPEN = 288,
  MCIERR_INVALID_FILE = 296,
};

// The device id a notification names in its lParam.
inline constexpr intptr_t kMciSequencerId = 1;
inline constexpr intptr_t kMciCdAudioId = 2;

// The command-string interface for the two devices the system drives through it: a MIDI
// sequencer opened from a file ("open "<path>" type sequencer alias <name>") and the CD drive
// ("cdaudio", times in minutes:seconds:frames). Understood: open, close, stop,
// "seek <dev> to start", "play <dev> [from <t>] [to <t>] [notify]" and the status items
// mode, ready, media present, number of tracks, length, length track <n> and position
// track <n>. A play with "notify" that reaches its end posts MM_MCINOTIFY
// (MCI_NOTIFY_SUCCESSFUL, device id) to the window; ends are noticed on the main thread by
// PostNotifications. Main thread only.
class Mci {
 public:
  Mci(Midi& midi, CdAudio& cd, Audio& audio, Window& window);
  ~Mci();
  Mci(const Mci&) = delete;
  Mci& operator=(const Mci&) = delete;

  // One command string (case does not matter); `answer` holds the status reply.
  uint32_t SendString(std::string_view command, std::string& answer);
  // Posts the notification of every play with "notify" that ended since the last call.
  void PostNotifications();

 private:
  struct Sequencer;
  uint32_t Open(const std::vector<std::string>& words);
  uint32_t Sequence(const std::vector<std::string>& words, std::string& answer);
  uint32_t Cd(const std::vector<std::string>& words, std::string& answer);
  uint32_t CdStatus(const std::vector<std::string>& words, std::string& answer);

  Midi& midi_;
  CdAudio& cd_;
  Audio& audio_;
  Window& window_;
  std::unique_ptr<Sequencer> sequencer_;
  bool cdOpen_ = false;
  bool cdNotify_ = false;
};

}  // namespace platform
