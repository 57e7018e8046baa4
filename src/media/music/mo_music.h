#pragma once
#include <cstdint>
#include <string>

struct Engine;

// MIDI, CD audio and the media players.
//
// MIDI plays through the synthesizer port when the port search found the default port at
// start-up (DirectMusicReady), else through the MCI sequencer. CD audio always goes through
// MCI command strings. Plays with "notify" come back as MM_MCINOTIFY on the main thread.
namespace moMusic {

// The port search and the synthesizer port: 1 ready, 0 MIDI through MCI.
int Init(Engine& e);
// A synthesizer port; `port` a port-table index or -1 for the default port; `rateCode` 8,
// 11, 22, 44 (kHz) or a rate in Hz, for when the port cannot tell its format. 1 or 0.
int CreateSynthPort(Engine& e, int port, int channels, int rateCode, int bits, int reverb);

// Plays the MIDI file `name` of the game folder, looping or once.
void PlayMidi(Engine& e, const std::string& name, bool loop);
void Stop(Engine& e);
// Whether the synthesizer port still plays the current tune.
bool SegmentPlaying(Engine& e);
// The sequencer's play ended (MCI path).
void OnMidiNotify(Engine& e);
void Release(Engine& e);

// CD audio: the track table, plays that repeat until stopped.
void ResetCdTracks(Engine& e);
void ReadCdTracks(Engine& e);
void PlayCdTrack(Engine& e, int32_t track);
void PlayCdRange(Engine& e, int32_t first, int32_t last);
void OnCdNotify(Engine& e);
// Whether CD audio is open; marks it closed.
bool CdAudioOpen(Engine& e);
void MarkCdAudioClosed(Engine& e);

// One MCI command string: 0 on success, with the answer text in `answer`.
uint32_t SendMciString(Engine& e, const std::string& command, std::string& answer);
// MCI's play-finished notification (MIDI sequencer or CD audio).
void OnMciNotify(Engine& e);
// Turns the MCI plays that ended into their notification messages (once a loop turn).
void PostMciNotifications(Engine& e);

// The media players' event message.
void PumpMediaEvents(Engine& e);
// Pauses every playing media item of the scene, or resumes every paused one (activation).
void ToggleMediaPauseAll(Engine& e);

}  // namespace moMusic
