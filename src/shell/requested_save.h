#pragma once

struct Engine;

// The save a script asked for (`SaveRequest`), after the body of the frame that asked: written
// at once, holding the frame's game under the number of the scene whose objects it holds, into
// the file its command named; or, when the frame also asked for a change to another scene
// without a load, held until that scene has loaded. A load asked in the same frame reads its
// file as this save leaves it.
void SaveAfterFrameBody(Engine& e);
// Writes the held save once its scene has loaded: the new scene as it stands.
void WriteHeldSave(Engine& e);
// Writes the held save as the asking frame had the game, when the game ends before the new
// scene stands (a quit in the same frame, the window closed while the scene loads).
void WriteHeldSaveAsAsked(Engine& e);
