// One libFuzzer target; ORV_FUZZ_ENTRY names the reader's entry point.
#include "fuzz_flags.h"
#include "readers.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::AddDefaultFlags(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ORV_FUZZ_ENTRY(data, size);
}
