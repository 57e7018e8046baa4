#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "objects/object_record.h"
#include "scene/map_file.h"

namespace gamedata {

// Packs bytes the way event-data files are packed: every byte other than 0 as itself, each
// run of zeros as 0 and a count (runs longer than 255 in several pairs).
std::vector<uint8_t> PackZeroRuns(const std::vector<uint8_t>& bytes);

// An event-data or include-event file: counts, records and screen settings.
struct EventFile {
  ObjectCounts counts;  // Total is written as the number of objects unless keepTotal
  bool keepTotal = false;
  std::vector<ObjectRecord> objects;
  ScreenSettings screen{0, 0, 640, 480, 0, 0, 0, 0};

  ObjectRecord& Add() { return objects.emplace_back(); }
  // The unpacked image: counts, records, screen settings.
  std::vector<uint8_t> Image() const;
  // The file: the image's size, then the packed image.
  std::vector<uint8_t> Bytes() const;
};

// A map file of `map`'s numbers and cells (the cells row by row, width x height of them).
std::vector<uint8_t> MapFileBytes(const MapRecord& map);

// A text file of CP932 bytes, stored inverted after a 0xFF when `inverted`.
std::vector<uint8_t> TextFileBytes(const std::string& cp932, bool inverted);

// A 24-bit BMP of one colour.
std::vector<uint8_t> SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b);

// Object fields by the names a description uses: the script-variable names of the record
// (cXpos, dBMPID, b0-b63, i0-i63, l0-l31, f0-f11, ...) and the names of the fields without
// a variable (InitZ, SheetColumns, MotionType, Kind, ...). False for an unknown name or a
// value that is no number.
bool SetObjectField(ObjectRecord& r, const std::string& name, const std::string& value);
// A field by byte offset and type ("i32", "i16", "f32", "u8"). False when it does not fit.
bool SetObjectFieldAt(ObjectRecord& r, uint32_t offset, const std::string& type,
                      const std::string& value);
// Kind and state names: sprite, path, array, include, event, camera, maplayer,
// cameradepth, camerabottom, emitter, pausedemitter; killed, keptarray, stopped, active.
bool KindByName(const std::string& name, int32_t& kind);
bool StateByName(const std::string& name, int32_t& state);

}  // namespace gamedata
