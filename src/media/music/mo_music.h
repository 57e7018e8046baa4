#pragma once

struct Engine;

// MIDI, CD audio and the media players.
namespace moMusic {

int Init(Engine& e);
// Whether the DirectMusic segment of the current tune still plays.
bool SegmentPlaying(Engine& e);
void Stop(Engine& e);
// MCI's play-finished notification (MIDI sequencer or CD audio).
void OnMciNotify(Engine& e);
// The media players' event message.
void PumpMediaEvents(Engine& e);
// Pauses every playing media item of the scene, or resumes every paused one (activation).
void ToggleMediaPauseAll(Engine& e);
void Release(Engine& e);

}  // namespace moMusic
