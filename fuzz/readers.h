#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The entry points of the fuzz targets: each takes the bytes of one damaged or hostile game
// file and runs it through the reader the player uses. They are plain functions, so the
// committed corpus also runs as an ordinary test under any compiler.
namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

// "scene.scn".
int SceneFile(const uint8_t* data, size_t size);
// An event-data file: parsed, then every object restarted in the table it makes.
int EventData(const uint8_t* data, size_t size);
// An include-event file spliced over a table: the first 16 bytes give the first record
// and count of two include references, the rest is the include file.
int IncludeEvents(const uint8_t* data, size_t size);
// A map file.
int MapFile(const uint8_t* data, size_t size);
// A text file.
int TextFile(const uint8_t* data, size_t size);
// A whole scene load of a game whose event-data file is the input, with images, maps and
// 3D flats, and a second scene change to carry state over.
int SceneLoad(const uint8_t* data, size_t size);

// A save file loaded into a scene of four objects (two emitters) and two maps, then read and
// patched by the save-file commands.
int SaveFile(const uint8_t* data, size_t size);
// A replay file loaded, replayed and written again.
int ReplayFile(const uint8_t* data, size_t size);

// The entry of a reader by name (scene, events, include, map, text, load, save, replay), or
// null.
Entry EntryByName(const std::string& name);

}  // namespace fuzz
