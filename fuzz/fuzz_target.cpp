// One libFuzzer target; ORV_FUZZ_ENTRY names the reader's entry point.
#include "readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ORV_FUZZ_ENTRY(data, size);
}
