/*
 * Builds a game in memory, as scene records plus byte arrays keyed by file name, and writes it to
 * a folder. The contents come from chained Game calls or from a text description, which
 * ParseDescription feeds line by line to a Parser. The parser's open block decides which method
 * reads a line. Block contents gather in parser members and reach the Game when the block's "end"
 * arrives, while one-line keywords such as `bitmap` add to it at once. Nothing touches the disk
 * until Write.
 */
#include "gamedata/game.h"

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "gamedata/script_text.h"
#include "gamedata/tones.h"
#include "platform/text/text_encoding.h"

namespace gamedata {
namespace fs = std::filesystem;

Game& Game::Record(int scene, int code, const std::string& utf8Text) {
  SceneRecord r;
  r.scene = scene;
  r.code = code;
  r.SetText(platform::Utf8ToCp932(utf8Text));
  records.push_back(r);
  return *this;
}

// A second file of the same name replaces the first, whereas Record appends, so repeated scene and
// code pairs all stay.
Game& Game::File(const std::string& name, std::vector<uint8_t> bytes) {
  files[name] = std::move(bytes);
  return *this;
}

Game& Game::EventData(const std::string& name, const EventFile& events) {
  return File(name, events.Bytes());
}

Game& Game::Map(const std::string& name, const MapRecord& map) {
  return File(name, MapFileBytes(map));
}

Game& Game::Text(const std::string& name, const std::string& utf8Text, bool inverted) {
  return File(name, TextFileBytes(platform::Utf8ToCp932(utf8Text), inverted));
}

namespace {

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::error_code ec;
  // An error here is left in `ec` on purpose of the flow: a folder that could not be made shows up
  // as a failed open, which the stream check below reports.
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// False when the file cannot be opened; an empty file is a success with no bytes.
bool ReadBytes(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

bool Game::Write(const fs::path& folder, std::string* error) const {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Without records no "scene.scn" is made. An entry of that name in `files` is written later and
  // would replace this one. A failure stops the writing but leaves the files already written in
  // place.
  if (!records.empty() && !WriteBytes(folder / "scene.scn", SerializeSceneFile(records), error))
    return false;
  for (const auto& [name, bytes] : files) {
    // Names may contain subfolders, since WriteBytes makes the parent folder of each path.
    if (!WriteBytes(folder / name, bytes, error)) return false;
  }
  return true;
}

namespace {

// The rest of a line after its first `words` words, without the blanks before it.
std::string Rest(std::istringstream& words) {
  std::string rest;
  std::getline(words, rest);
  // Only leading blanks go; inner and trailing ones belong to the text. If the words before used
  // up the line, getline reads nothing and the result is empty.
  size_t t = rest.find_first_not_of(" \t");
  return t == std::string::npos ? "" : rest.substr(t);
}

// Resource keywords inside a scene block and their codes.
const std::map<std::string, int>& ResourceKeywords() {
  static const std::map<std::string, int> codes = {
      {"image", 100},  {"texture", 110}, {"sound", 200},    {"tune", 300}, {"map", 500},
      {"events", 600}, {"text", 700},    {"savename", 800}, {"font", 900}};
  return codes;
}

// A state machine over lines: Line reads them in order, then Finish must be called to catch an
// unclosed block. It adds straight to the given Game, which must outlive it, so after a mistake
// that Game keeps what came before.
class Parser {
 public:
  Parser(const fs::path& baseDir, Game& out) : base_(baseDir), game_(out) {}

  bool Line(const std::string& raw, std::string& why);
  bool Finish(std::string& why);

 private:
  // Script is nested in Object and returns to it at its own "end". Object never returns to Events:
  // the next "object" opens another record, and "end" closes the whole event file.
  enum class Block { None, Events, Object, Script, Map, Text };
  bool TopLevel(const std::string& keyword, std::istringstream& words, std::string& why);
  bool EventsLine(const std::string& keyword, std::istringstream& words, std::string& why);
  bool ObjectLine(const std::string& keyword, std::istringstream& words, std::string& why);
  bool ScriptBlockLine(const std::string& line, std::string& why);
  bool MapLine(const std::string& keyword, std::istringstream& words, std::string& why);
  void End();

  fs::path base_;
  Game& game_;
  // Stays set from one `scene` line to the next, across blocks; below 1 means no scene yet.
  int scene_ = -1;
  Block block_ = Block::None;
  std::string fileName_;
  EventFile events_;
  MapRecord map_;
  // Rows read so far, which is also the index of the next row to fill.
  int mapRows_ = 0;
  std::string text_;
  bool textInverted_ = false;
  bool textFirst_ = true;
  std::string script_;
};

// The readable lines of an event object's script, up to `end`.
bool Parser::ScriptBlockLine(const std::string& line, std::string& why) {
  size_t t = line.find_first_not_of(" \t");
  if (t == std::string::npos || line.compare(t, std::string::npos, "end") != 0) {
    script_ += line;
    script_ += '\n';
    return true;
  }
  EventScript lines;
  if (!AssembleScript(script_, lines, &why)) return false;
  // This sets all 50 lines and the kind, replacing what earlier `line` and `kind` entries gave
  // this object; later entries still change the result.
  WriteEventObject(lines, events_.objects.back());
  block_ = Block::Object;
  return true;
}

bool Parser::Line(const std::string& line, std::string& why) {
  // Script and text blocks come before the blank-line and '#' checks because such lines are
  // content there.
  if (block_ == Block::Script) return ScriptBlockLine(line, why);
  if (block_ == Block::Text) {
    std::string trimmed = line;
    size_t t = trimmed.find_first_not_of(" \t");
    if (t != std::string::npos && trimmed.substr(t) == "end") {
      End();
      return true;
    }
    // The break goes before each line but the first, so the lines "a" and "b" give "a\r\nb" with
    // no break at the end. A flag is needed because an empty `text_` could also mean that the
    // first line was blank.
    if (!textFirst_) text_ += "\r\n";
    text_ += line;
    textFirst_ = false;
    return true;
  }
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] == '#') return true;
  std::istringstream words(line.substr(start));
  std::string keyword;
  words >> keyword;
  if (keyword == "end") {
    // The comma form, used throughout the parser, sets `why` and returns false in one statement.
    if (block_ == Block::None) return why = "'end' outside a block", false;
    End();
    return true;
  }
  switch (block_) {
    case Block::Object:
      // Once an object is open, only "object" falls through to EventsLine. Any other word is read
      // as part of the object, so `screen`, `total` and the like must stand before the first one.
      if (keyword != "object") return ObjectLine(keyword, words, why);
      [[fallthrough]];
    case Block::Events:
      return EventsLine(keyword, words, why);
    case Block::Map:
      return MapLine(keyword, words, why);
    default:
      return TopLevel(keyword, words, why);
  }
}

bool Parser::Finish(std::string& why) {
  // The contents of a block still open have not reached the Game, so accepting the description
  // would silently drop that file.
  if (block_ != Block::None) return why = "the last block has no 'end'", false;
  return true;
}

// Turns the open block's members into a file under `fileName_`. A script's "end" does not come
// here, as ScriptBlockLine handles it.
void Parser::End() {
  switch (block_) {
    case Block::Events:
    case Block::Object:
      game_.EventData(fileName_, events_);
      break;
    case Block::Map:
      game_.Map(fileName_, map_);
      break;
    case Block::Text:
      game_.File(fileName_, TextFileBytes(platform::Utf8ToCp932(text_), textInverted_));
      break;
    default:
      break;
  }
  block_ = Block::None;
}

bool Parser::TopLevel(const std::string& keyword, std::istringstream& words, std::string& why) {
  if (keyword == "record") {
    int scene = 0, code = 0;
    if (!(words >> scene >> code)) return why = "record needs a scene number and a code", false;
    game_.Record(scene, code, Rest(words));
  } else if (keyword == "copy") {
    std::string name, source;
    // Names read with >> end at the first blank, so neither name may contain one; `eventdata`
    // takes the rest of its line and allows them.
    if (!(words >> name >> source)) return why = "copy needs a name and a source file", false;
    std::vector<uint8_t> bytes;
    if (!ReadBytes(base_ / source, bytes)) return why = "cannot read " + source, false;
    game_.File(name, std::move(bytes));
  } else if (keyword == "scene") {
    if (!(words >> scene_) || scene_ < 1) return why = "scene needs a number from 1", false;
  } else if (ResourceKeywords().count(keyword)) {
    if (scene_ < 1) return why = "'" + keyword + "' outside a scene", false;
    // Short for a `record` line: in scene 3, `image a.bmp` does the same as `record 3 100 a.bmp`.
    game_.Record(scene_, ResourceKeywords().at(keyword), Rest(words));
  } else if (keyword == "eventdata") {
    fileName_ = Rest(words);
    if (fileName_.empty()) return why = "eventdata needs a file name", false;
    // The members are reused from block to block, so each opening resets them, or the objects and
    // counts of the previous file would carry over.
    events_ = EventFile{};
    block_ = Block::Events;
  } else if (keyword == "mapfile") {
    map_ = MapRecord{};
    // Negative sizes must be refused before the casts below, which would turn them into huge
    // counts.
    if (!(words >> fileName_ >> map_.Width >> map_.Height) || map_.Width < 0 || map_.Height < 0)
      return why = "mapfile needs a file name, a width and a height", false;
    // The cells start at 0, so rows the block does not give stay 0; a map with too few rows is
    // accepted.
    map_.Cells.assign(size_t(map_.Width) * size_t(map_.Height), 0);
    mapRows_ = 0;
    block_ = Block::Map;
  } else if (keyword == "textfile") {
    std::string mode;
    if (!(words >> fileName_)) return why = "textfile needs a file name", false;
    // The mode is optional: if no word is left, `mode` stays empty and the text is stored plain.
    words >> mode;
    if (!mode.empty() && mode != "inverted") return why = "unknown text mode '" + mode + "'", false;
    textInverted_ = mode == "inverted";
    text_.clear();
    textFirst_ = true;
    block_ = Block::Text;
  } else if (keyword == "bitmap") {
    std::string name;
    int w = 0, h = 0, r = 0, g = 0, b = 0;
    if (!(words >> name >> w >> h >> r >> g >> b) || w <= 0 || h <= 0)
      return why = "bitmap needs a name, a size and a colour", false;
    game_.File(name, SolidBmp(w, h, uint8_t(r), uint8_t(g), uint8_t(b)));
  } else if (keyword == "tone") {
    std::string name;
    uint32_t rate = 0, hz = 0, ms = 0;
    if (!(words >> name >> rate >> hz >> ms) || rate < 8000 || rate > 96000)
      return why = "tone needs a name, a rate of 8000 to 96000, a pitch and a length", false;
    auto ends = [&](const char* ext) {
      size_t n = std::strlen(ext);
      // The name must be longer than the extension, so ".wav" alone is refused. The match is
      // case-sensitive.
      return name.size() > n && name.compare(name.size() - n, n, ext) == 0;
    };
    std::vector<uint8_t> bytes;
    if (ends(".wav"))
      bytes = ToneWav(rate, hz, ms);
    else if (ends(".ogg"))
      bytes = ToneOgg(rate, hz, ms);
    else
      return why = "a tone is a .wav or an .ogg file", false;
    // Only ToneOgg can return nothing, when the encoder refuses the settings; ToneWav's result
    // holds at least its header.
    if (bytes.empty()) return why = "the tone cannot be encoded", false;
    game_.File(name, std::move(bytes));
  } else {
    return why = "unknown keyword '" + keyword + "'", false;
  }
  return true;
}

bool Parser::EventsLine(const std::string& keyword, std::istringstream& words, std::string& why) {
  ObjectCounts& c = events_.counts;
  ScreenSettings& s = events_.screen;
  if (keyword == "object") {
    // Also reached with an object already open, which is how one record ends and the next begins.
    events_.Add();
    block_ = Block::Object;
  } else if (keyword == "direct") {
    if (!(words >> c.Direct)) return why = "direct needs a count", false;
  } else if (keyword == "camera") {
    if (!(words >> c.CameraFirst >> c.CameraCount))
      return why = "camera needs a first object and a count", false;
  } else if (keyword == "reserved") {
    if (!(words >> c.Reserved1 >> c.Reserved2)) return why = "reserved needs two words", false;
  } else if (keyword == "total") {
    if (!(words >> c.Total)) return why = "total needs a count", false;
    events_.keepTotal = true;
  } else if (keyword == "screen") {
    if (!(words >> s.Left >> s.Top >> s.Right >> s.Bottom))
      return why = "screen needs left, top, right and bottom", false;
  } else if (keyword == "colorkey") {
    int mode = 0, r = 0, g = 0, b = 0;
    if (!(words >> mode)) return why = "colorkey needs a mode", false;
    // The colour is optional and missing parts stay 0: `colorkey 1 255` gives red 255, green 0 and
    // blue 0.
    words >> r >> g >> b;
    s.ColorKeyMode = uint8_t(mode);
    s.KeyRed = uint8_t(r);
    s.KeyGreen = uint8_t(g);
    s.KeyBlue = uint8_t(b);
  } else {
    return why = "unknown event-data keyword '" + keyword + "'", false;
  }
  return true;
}

bool Parser::ObjectLine(const std::string& keyword, std::istringstream& words, std::string& why) {
  // The object opened last. The reference holds for this one line, during which no object is added
  // that could move the vector's storage.
  ObjectRecord& r = events_.objects.back();
  if (keyword == "kind" || keyword == "state") {
    std::string name;
    int32_t v = 0;
    words >> name;
    bool ok = keyword == "kind" ? KindByName(name, v) : StateByName(name, v);
    if (!ok) return why = "unknown " + keyword + " '" + name + "'", false;
    keyword == "kind" ? r.SetKind(v) : r.SetState(v);
  } else if (keyword == "script") {
    script_.clear();
    block_ = Block::Script;
  } else if (keyword == "line") {
    int32_t k;
    ScriptLine l;
    // The range is checked before the record is touched; 50 is the number of lines an EventScript
    // holds.
    if (!(words >> k >> l.op >> l.a1 >> l.a2 >> l.a3 >> l.a4) || k < 0 || k >= 50)
      return why = "line needs a number 0-49, an opcode and four arguments", false;
    r.SetLine(k, l);
  } else if (keyword == "point") {
    int32_t k, op, arg, dx, dy;
    if (!(words >> k >> op >> arg >> dx >> dy) || k < 0 || k >= 120)
      return why = "point needs a number 0-119, an operation, its argument, dx and dy", false;
    // The values are narrowed to 16 bits, so the usable range is -32768 to 32767.
    r.SetPoint(k, {int16_t(op), int16_t(arg), int16_t(dx), int16_t(dy)});
  } else if (keyword == "element") {
    int32_t k;
    float v;
    if (!(words >> k >> v) || k < 0 || k >= 256)
      return why = "element needs a number 0-255 and a value", false;
    r.SetArrayElement(k, v);
  } else if (keyword == "include") {
    int32_t first, count;
    if (!(words >> first >> count)) return why = "include needs a first record and a count", false;
    // The kind is set here too, so an `include` line needs no `kind` line. The name is the rest of
    // the line and may contain blanks.
    r.SetKind(kKindInclude);
    r.Set(field::IncludeFirst, first);
    r.Set(field::IncludeCount, count);
    r.SetIncludeName(platform::Utf8ToCp932(Rest(words)));
  } else if (keyword == "label") {
    r.SetLabel(platform::Utf8ToCp932(Rest(words)));
  } else if (keyword[0] == '@') {
    // @<offset> <type> <value>
    std::string type, value;
    char* end = nullptr;
    // Base 0 lets the offset be decimal or hex: @16 and @0x10 are the same field. Anything left
    // after the number, as in @16x, is a mistake.
    unsigned long offset = std::strtoul(keyword.c_str() + 1, &end, 0);
    if (*end != '\0' || !(words >> type >> value) ||
        !SetObjectFieldAt(r, uint32_t(offset), type, value))
      return why = "bad field '" + keyword + "'", false;
  } else {
    // Any word not matched above is tried as a field name, so a new keyword added above hides a
    // field of the same name.
    std::string value;
    if (!(words >> value) || !SetObjectField(r, keyword, value))
      return why = "unknown field or bad value '" + keyword + "'", false;
  }
  return true;
}

bool Parser::MapLine(const std::string& keyword, std::istringstream& words, std::string& why) {
  MapRecord& m = map_;
  if (keyword == "cellsize") {
    if (!(words >> m.CellSize)) return why = "cellsize needs a size", false;
  } else if (keyword == "sheet") {
    if (!(words >> m.SheetImage >> m.SheetColumns))
      return why = "sheet needs an image number and its columns", false;
  } else if (keyword == "outside") {
    if (!(words >> m.OutsideTile)) return why = "outside needs a tile", false;
  } else if (keyword == "area") {
    if (!(words >> m.AreaWidth >> m.AreaHeight))
      return why = "area needs a width and height", false;
  } else if (keyword == "row") {
    // Rows fill the map from the top in the order given, and this check keeps the index below
    // within `Cells`.
    if (mapRows_ >= m.Height) return why = "more rows than the map's height", false;
    for (int32_t x = 0; x < m.Width; ++x) {
      int cell;
      if (!(words >> cell)) return why = "a row needs one cell per column", false;
      // With a width of 4, the second cell of the third row lands at 2 * 4 + 1 = 9. Values beyond
      // the width are not read.
      m.Cells[size_t(mapRows_) * size_t(m.Width) + size_t(x)] = uint8_t(cell);
    }
    ++mapRows_;
  } else {
    return why = "unknown map keyword '" + keyword + "'", false;
  }
  return true;
}

}  // namespace

bool ParseDescription(const std::string& text, const fs::path& baseDir, Game& out,
                      std::string* error) {
  std::istringstream in(text);
  std::string line, why;
  int number = 0;
  Parser parser(baseDir, out);
  while (std::getline(in, line)) {
    ++number;
    // getline removes only the '\n'. A '\r' left from a CRLF file would end up in names taken by
    // Rest and keep "end" from matching in script and text blocks.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!parser.Line(line, why)) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  if (!parser.Finish(why)) {
    // The number is that of the last line read, since the missing "end" belongs to no line.
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  }
  return true;
}

}  // namespace gamedata
