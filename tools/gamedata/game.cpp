#include "gamedata/game.h"

#include <fstream>
#include <sstream>

#include "platform/text_encoding.h"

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

Game& Game::File(const std::string& name, std::vector<uint8_t> bytes) {
  files[name] = std::move(bytes);
  return *this;
}

namespace {

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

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
  if (!records.empty() && !WriteBytes(folder / "scene.scn", SerializeSceneFile(records), error))
    return false;
  for (const auto& [name, bytes] : files) {
    if (!WriteBytes(folder / name, bytes, error)) return false;
  }
  return true;
}

bool ParseDescription(const std::string& text, const fs::path& baseDir, Game& out,
                      std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line.substr(start));
    std::string keyword;
    words >> keyword;
    if (keyword == "record") {
      // record <scene> <code> <text to the end of the line>
      int scene = 0, code = 0;
      if (!(words >> scene >> code)) return fail("record needs a scene number and a code");
      std::string rest;
      std::getline(words, rest);
      size_t t = rest.find_first_not_of(" \t");
      out.Record(scene, code, t == std::string::npos ? "" : rest.substr(t));
    } else if (keyword == "copy") {
      // copy <name in the game folder> <file beside the description>
      std::string name, source;
      if (!(words >> name >> source)) return fail("copy needs a name and a source file");
      std::vector<uint8_t> bytes;
      if (!ReadBytes(baseDir / source, bytes)) return fail("cannot read " + source);
      out.File(name, std::move(bytes));
    } else {
      return fail("unknown keyword '" + keyword + "'");
    }
  }
  return true;
}

}  // namespace gamedata
