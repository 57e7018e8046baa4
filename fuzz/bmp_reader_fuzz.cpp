// The BMP reader on any bytes, plain and behind the marker byte: it must refuse or decode,
// never read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_flags.h"
#include "media/draw/bmp_reader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::AddDefaultFlags(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto pic = moDraw::ReadBmp(data, size)) {
    volatile uint32_t sum = 0;
    for (uint32_t v : pic->argb) sum = sum + v;
  }
  std::vector<uint8_t> marked(data, data + size);
  marked.insert(marked.begin(), moDraw::kPictureMarker);
  (void)moDraw::ReadMarkedBmp(marked);
  return 0;
}
