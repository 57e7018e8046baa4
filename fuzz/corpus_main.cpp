// fuzz_corpus <reader> <folder>: runs every file of a committed corpus through one reader.
// Fails when the folder holds no file; a fault in a reader shows as a crash or a sanitizer
// report.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "readers.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_corpus <reader> <folder>\n");
    return 2;
  }
  fuzz::Entry entry = fuzz::EntryByName(argv[1]);
  if (!entry) {
    std::fprintf(stderr, "fuzz_corpus: no reader '%s'\n", argv[1]);
    return 2;
  }
  std::error_code ec;
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(argv[2], ec)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    entry(bytes.data(), bytes.size());
    ++files;
  }
  if (ec || files == 0) {
    std::fprintf(stderr, "fuzz_corpus: no corpus in %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %d files\n", argv[1], files);
  return 0;
}
