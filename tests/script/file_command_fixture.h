#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "harness/temp_dir.h"
#include "input_fixture.h"

// The input fixture with a game folder of its own, for the commands that read and write
// files there.
class FileCommandFixture : public InputFixture {
 protected:
  FileCommandFixture() { platform_.files = std::make_unique<platform::GameFolder>(dir_.path()); }

  std::filesystem::path Path(const std::string& name) const { return dir_.path() / name; }
  std::vector<uint8_t> ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  int32_t RetVal(int n = kRunner) { return Obj(n).Get(field::cRetVal); }

  TempDir dir_;
};
