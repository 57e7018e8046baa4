// orv-gamedata <description> <output folder>: writes the game a description describes.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "gamedata/game.h"

// Returns 2 for wrong usage and 1 when reading, parsing or writing fails. Sources of `copy` lines
// are looked up beside the description, not in the working directory. Writing starts only after
// the whole description has parsed.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orv-gamedata <description> <output folder>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orv-gamedata: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  gamedata::Game game;
  std::string error;
  std::filesystem::path base = std::filesystem::path(argv[1]).parent_path();
  if (!gamedata::ParseDescription(text.str(), base, game, &error) || !game.Write(argv[2], &error)) {
    std::fprintf(stderr, "orv-gamedata: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
