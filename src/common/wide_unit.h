#pragma once
// Marks a stretch of code as compiled for the 256-bit integer unit (AVX2), for loops that
// run only behind the run-time check for that unit. Everything defined between the two
// marks, lambdas included, gets the unit's instructions; what was included before keeps the
// baseline. GCC and clang spell this differently; the code between the marks is the same.
#if defined(__clang__)
#define ORV_WIDE_UNIT_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define ORV_WIDE_UNIT_END _Pragma("clang attribute pop")
#else
#define ORV_WIDE_UNIT_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define ORV_WIDE_UNIT_END _Pragma("GCC pop_options")
#endif
