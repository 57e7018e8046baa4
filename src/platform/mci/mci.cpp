/*
 * Carries out MCI command strings for two devices, a MIDI sequencer and a CD drive. SendString
 * cuts a command into words: the first is the verb, the second names the device or, in an open,
 * the file. One sequencer and one CD session can be open at a time. A play with "notify" sets a
 * flag, which PostNotifications turns into one window message when it finds the play ended, so it
 * has to be called regularly. Stopping or closing drops the flag, and no message follows.
 */
#include "platform/mci/mci.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/midi/midi_file.h"

namespace platform {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The sequence file named by an open command, read whole but never beyond the largest MIDI
// file; a pipe or device named in its place is refused without blocking.
uint32_t ReadMidiFile(const std::string& path, std::vector<uint8_t>& bytes) {
  // The checks below run on the open descriptor rather than the path, so they describe the very
  // file that is then read.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return MCIERR_FILE_NOT_FOUND;
  struct stat st;
  uint32_t result = MCI_OK;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result = MCIERR_FILE_NOT_FOUND;
  } else if (st.st_size < 0 || uint64_t(st.st_size) > kLargestMidiFile) {
    result = MCIERR_INVALID_FILE;
  } else {
    bytes.resize(size_t(st.st_size));
    size_t got = 0;
    // A read may return less than was asked, so it goes on from where it stopped. An error or an
    // early end leaves the loop, and the vector is then cut to the bytes that came, so no zero
    // padding reaches the MIDI loader.
    while (got < bytes.size()) {
      ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    bytes.resize(got);
  }
  close(fd);
  return result;
}

bool Same(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Words separated by spaces; a quoted run (a path) is one word, kept as it is written.
std::vector<std::string> Words(std::string_view command) {
  // open "my tune.mid" alias m gives four words: open, my tune.mid, alias, m.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command.size()) {
    if (command[i] == ' ' || command[i] == '\t') {
      ++i;
      continue;
    }
    std::string w;
    if (command[i] == '"') {
      size_t end = command.find('"', i + 1);
      // Without a closing quote the word runs to the end of the command; the index then lands past
      // the end and the outer loop stops.
      if (end == std::string_view::npos) end = command.size();
      w.assign(command.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      while (i < command.size() && command[i] != ' ' && command[i] != '\t') w += command[i++];
    }
    words.push_back(std::move(w));
  }
  return words;
}

// The value after the keyword, if the command has one.
const std::string* After(const std::vector<std::string>& words, std::string_view keyword) {
  // Words 0 and 1 are the verb and the device or file, so a file called "type" is not taken for a
  // keyword. A keyword in last place has no value and is not found. The result points into `words`
  // and lives no longer than it.
  for (size_t i = 2; i + 1 < words.size(); ++i)
    if (Same(words[i], keyword)) return &words[i + 1];
  return nullptr;
}

bool Has(const std::vector<std::string>& words, std::string_view keyword) {
  for (size_t i = 2; i < words.size(); ++i)
    if (Same(words[i], keyword)) return true;
  return false;
}

// "m", "m:s" or "m:s:f" in decimal.
bool ParseMsf(const std::string& text, uint32_t& frames) {
  // "1:30" fills the parts with 1, 30 and 0, which makes 90 seconds or 6750 frames. `frames` is
  // written only on success, so a caller's default survives a failure.
  uint32_t parts[3] = {0, 0, 0};
  int n = 0;
  bool digit = false;
  for (char c : text) {
    if (c == ':') {
      // Each colon needs a digit before it and a third one is refused, which keeps `n` a valid
      // index into `parts`.
      if (!digit || ++n > 2) return false;
      digit = false;
    } else if (c >= '0' && c <= '9') {
      if (parts[n] > 100000) return false;
      parts[n] = parts[n] * 10 + uint32_t(c - '0');
      digit = true;
    } else {
      return false;
    }
  }
  if (!digit || parts[1] >= 60 || parts[2] >= kCdFramesPerSecond) return false;
  frames = MsfToFrames({parts[0], parts[1], parts[2]});
  return true;
}

std::string MsfText(uint32_t frames) {
  Msf t = FramesToMsf(frames);
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.minutes, t.seconds, t.frames);
  return text;
}

bool ParseTrack(const std::string& text, int& track) {
  // Three digits at most, so the sum cannot overflow. Zero gets through here; the caller checks
  // the track against the disc.
  if (text.empty() || text.size() > 3) return false;
  track = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    track = track * 10 + (c - '0');
  }
  return true;
}

}  // namespace

// An open MIDI file: its own synthesizer rendering into its own mixer buffer.
struct Mci::Sequencer {
  std::string alias;
  std::unique_ptr<MidiSynth> synth;
  std::unique_ptr<SoundBuffer> output;
  bool notify = false;
};

Mci::Mci(Midi& midi, CdAudio& cd, Audio& audio, Window& window)
    : midi_(midi), cd_(cd), audio_(audio), window_(window) {}

Mci::~Mci() {
  if (cdOpen_) cd_.Close();
}

// An open is handled before the alias is compared, since its second word is a file and not yet a
// device. The answer is emptied first, so a failed command leaves none behind.
uint32_t Mci::SendString(std::string_view command, std::string& answer) {
  answer.clear();
  std::vector<std::string> words = Words(command);
  if (words.size() < 2) return MCIERR_MISSING_PARAMETER;
  if (Same(words[0], "open")) return Same(words[1], "cdaudio") ? Cd(words, answer) : Open(words);
  if (Same(words[1], "cdaudio")) return Cd(words, answer);
  if (sequencer_ && Same(words[1], sequencer_->alias)) return Sequence(words, answer);
  return MCIERR_INVALID_DEVICE_NAME;
}

uint32_t Mci::Open(const std::vector<std::string>& words) {
  const std::string* type = After(words, "type");
  if (!type || !Same(*type, "sequencer")) return MCIERR_INVALID_DEVICE_NAME;
  const std::string* alias = After(words, "alias");
  // Without an alias, later commands address the sequencer by the file name as it was given.
  std::string name = alias ? *alias : words[1];
  if (sequencer_) return MCIERR_DEVICE_OPEN;

  std::vector<uint8_t> bytes;
  if (uint32_t read = ReadMidiFile(words[1], bytes)) return read;

  if (!midi_.Available()) return MCIERR_CANNOT_LOAD_DRIVER;
  uint32_t port = midi_.DefaultPortId();
  // The new sequencer is built up in a local and moved into `sequencer_` only after the last step
  // succeeds, so any failure on the way releases it and leaves no device half open.
  auto s = std::make_unique<Sequencer>();
  s->alias = name;
  s->synth = midi_.CreateSynth(port, false);
  if (!s->synth) return MCIERR_CANNOT_LOAD_DRIVER;
  WaveFormat format;
  uint32_t size = 0;
  if (!midi_.OutputFormat(port, format, size)) {
    format = {1, 2, audio_.mixer().OutputRate(), audio_.mixer().OutputRate() * 4, 4, 16};
    size = format.avgBytesPerSec;
  }
  // The sequencer is its own device: it keeps sounding while the window is inactive.
  s->output = audio_.CreateBuffer(format, size, true);
  if (!s->output || !s->synth->Connect(*s->output)) return MCIERR_HARDWARE;
  if (!s->synth->Load(bytes)) return MCIERR_INVALID_FILE;
  sequencer_ = std::move(s);
  return MCI_OK;
}

uint32_t Mci::Sequence(const std::vector<std::string>& words, std::string& answer) {
  // SendString comes here only while a sequencer is open. After a close this reference is dead, so
  // that branch must return at once.
  Sequencer& s = *sequencer_;
  const std::string& verb = words[0];
  if (Same(verb, "close")) {
    sequencer_.reset();
    return MCI_OK;
  }
  if (Same(verb, "stop")) {
    s.synth->Stop();
    // Without this, PostNotifications would find the synthesizer silent and report the stopped
    // play as a successful one.
    s.notify = false;
    return MCI_OK;
  }
  if (Same(verb, "seek")) {
    const std::string* to = After(words, "to");
    // The start is the one position accepted, and stopping is enough to reach it because each play
    // begins there.
    if (!to || !Same(*to, "start")) return MCIERR_OUTOFRANGE;
    s.synth->Stop();
    s.notify = false;
    return MCI_OK;
  }
  if (Same(verb, "play")) {
    // The system seeks to the start before every play; the file always plays from there.
    s.synth->Play(false);
    // Assigned on every play, so one without "notify" also cancels the request of the play before
    // it.
    s.notify = Has(words, "notify");
    return MCI_OK;
  }
  if (Same(verb, "status")) {
    if (words.size() == 3 && Same(words[2], "mode")) {
      answer = s.synth->Playing() ? "playing" : "stopped";
      return MCI_OK;
    }
    return MCIERR_UNRECOGNIZED_COMMAND;
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

// Open and status are handled before the check that the drive is open; the verbs after that check
// can rely on it.
uint32_t Mci::Cd(const std::vector<std::string>& words, std::string& answer) {
  const std::string& verb = words[0];
  if (Same(verb, "open")) {
    if (cdOpen_) return MCIERR_DEVICE_OPEN;
    if (!cd_.Open()) return MCIERR_CANNOT_LOAD_DRIVER;
    cdOpen_ = true;
    cdNotify_ = false;
    return MCI_OK;
  }
  if (Same(verb, "status")) {
    // A status of a drive nobody opened opens it just for the question.
    if (cdOpen_) return CdStatus(words, answer);
    if (!cd_.Open()) return MCIERR_CANNOT_LOAD_DRIVER;
    // The drive is given back whatever the answer was, and `cdOpen_` stays false, so a later open
    // still works.
    uint32_t r = CdStatus(words, answer);
    cd_.Close();
    return r;
  }
  if (!cdOpen_) return MCIERR_INVALID_DEVICE_NAME;
  if (Same(verb, "close")) {
    cd_.Stop();
    cd_.Close();
    cdOpen_ = false;
    cdNotify_ = false;
    return MCI_OK;
  }
  if (Same(verb, "stop")) {
    cd_.Stop();
    cdNotify_ = false;
    return MCI_OK;
  }
  if (Same(verb, "play")) {
    if (!cd_.MediaPresent() || !cd_.Ready()) return MCIERR_DEVICE_NOT_READY;
    int count = cd_.TrackCount();
    if (count < 1) return MCIERR_DEVICE_NOT_READY;
    uint32_t first = cd_.TrackStart(1);
    uint32_t end = cd_.TrackStart(count) + cd_.TrackLength(count);
    // The whole disc is the default. If the last track starts at 20000 and is 5000 frames long,
    // "from 1:00" plays from 4500 up to 25000.
    uint32_t from = first, to = end;
    const std::string* f = After(words, "from");
    const std::string* t = After(words, "to");
    if ((f && !ParseMsf(*f, from)) || (t && !ParseMsf(*t, to))) return MCIERR_OUTOFRANGE;
    // `to` is exclusive and may equal the disc's end; an empty or reversed range is refused.
    if (from < first || to > end || from >= to) return MCIERR_OUTOFRANGE;
    // Cleared before the attempt and set only after it succeeds, so a play the drive refuses
    // leaves no request, old or new, to be reported.
    cdNotify_ = false;
    if (!cd_.Play(from, to)) return MCIERR_HARDWARE;
    cdNotify_ = Has(words, "notify");
    return MCI_OK;
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

uint32_t Mci::CdStatus(const std::vector<std::string>& words, std::string& answer) {
  // The words after the device are joined in lower case with single spaces: "LENGTH  Track 2" is
  // compared as "length track 2".
  std::string item;
  for (size_t i = 2; i < words.size(); ++i) {
    if (!item.empty()) item += ' ';
    for (char c : words[i]) item += Lower(c);
  }
  bool present = cd_.MediaPresent();
  if (item == "media present") {
    answer = present ? "true" : "false";
    return MCI_OK;
  }
  if (item == "ready") {
    answer = present && cd_.Ready() ? "true" : "false";
    return MCI_OK;
  }
  if (item == "mode") {
    answer = !present ? "not ready" : cd_.Playing() ? "playing" : "stopped";
    return MCI_OK;
  }
  // The items above have an answer even without a disc; those below read the disc's tracks, so
  // they must stay behind this check.
  if (!present || !cd_.Ready()) return MCIERR_DEVICE_NOT_READY;
  int count = cd_.TrackCount();
  if (item == "number of tracks") {
    answer = std::to_string(count);
    return MCI_OK;
  }
  if (item == "length") {
    answer = MsfText(cd_.DiscLength());
    return MCI_OK;
  }
  bool length = item.starts_with("length track ");
  bool position = item.starts_with("position track ");
  if (length || position) {
    int track = 0;
    if (!ParseTrack(words.back(), track) || track < 1 || track > count) return MCIERR_OUTOFRANGE;
    answer = MsfText(length ? cd_.TrackLength(track) : cd_.TrackStart(track));
    return MCI_OK;
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

void Mci::PostNotifications() {
  if (sequencer_ && sequencer_->notify && !sequencer_->synth->Playing()) {
    // The flag is cleared along with the post, so later calls do not repeat the message for the
    // same play.
    sequencer_->notify = false;
    window_.PostMessage({MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, kMciSequencerId});
  }
  if (cdOpen_ && cdNotify_ && !cd_.Playing()) {
    cdNotify_ = false;
    window_.PostMessage({MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, kMciCdAudioId});
  }
}

}  // namespace platform
