// The PNG reader on any bytes: it must refuse or decode, never read or write outside its
// buffers, print nothing and never abort.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_flags.h"
#include "media/draw/png_reader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::AddDefaultFlags(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  if (auto dib = moDraw::LoadPngBitmap(file)) {
    moDraw::Picture pic = moDraw::DibToPicture(*dib);
    volatile uint32_t sum = 0;
    for (uint32_t v : pic.argb) sum = sum + v;
  }
  return 0;
}
