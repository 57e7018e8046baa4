// The media layers sit below the shell, scenes, objects and scripts: none of their files
// includes a header of those folders, so a device layer can be built and tested on its own
// and the shell is free to change what it offers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// What a media file may include besides the standard library and other media files.
bool Allowed(const std::string& header) {
  for (const char* prefix : {"media/", "platform/", "common/"}) {
    if (header.rfind(prefix, 0) == 0) return true;
  }
  // The engine context every layer is handed.
  return header == "engine.h";
}

TEST(MediaLayering, NoMediaFileIncludesAHeaderOfTheLayersAboveIt) {
  const std::filesystem::path root = std::filesystem::path(ORV_SOURCE_DIR) / "src";
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> offending;
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "media")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (std::regex_search(line, m, include) && !Allowed(m[1].str())) {
        offending.push_back(std::filesystem::relative(entry.path(), root).string() + ":" +
                            std::to_string(number) + " includes " + m[1].str());
      }
    }
  }
  ASSERT_GT(files, 0u) << "no media sources under " << root;
  std::string list;
  for (const auto& o : offending) list += "\n  " + o;
  EXPECT_TRUE(offending.empty()) << list;
}

}  // namespace
