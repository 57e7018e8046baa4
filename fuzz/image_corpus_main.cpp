// Runs a fuzz target once over every file of the given folders and over a few mutations of
// each (cut short, one byte changed), so the corpus replays as a plain test without libFuzzer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  size_t runs = 0;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (!std::filesystem::is_directory(argv[i], ec)) {
      // The picture suites are not part of a clone: say where they go; skip, or fail in CI.
      std::printf(
          "the picture suite %s is not installed: put it there or configure with "
          "ORV_TESTDATA_DIR set to a folder holding it\n",
          argv[i]);
      const char* ci = std::getenv("CI");
      bool inCi = ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
      return inCi ? 1 : 77;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i], ec)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++runs;
      for (size_t cut : {bytes.size() / 2, bytes.size() * 7 / 8, size_t(60)}) {
        std::vector<uint8_t> part(bytes.begin(),
                                  bytes.begin() + ptrdiff_t(std::min(cut, bytes.size())));
        LLVMFuzzerTestOneInput(part.data(), part.size());
        ++runs;
      }
      for (size_t at = 0; at < bytes.size(); at += 1 + bytes.size() / 16) {
        std::vector<uint8_t> bad = bytes;
        bad[at] = uint8_t(bad[at] ^ 0xA5);
        LLVMFuzzerTestOneInput(bad.data(), bad.size());
        ++runs;
      }
    }
  }
  std::printf("%zu inputs\n", runs);
  return runs > 0 ? 0 : 1;
}
