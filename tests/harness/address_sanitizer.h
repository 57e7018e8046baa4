#pragma once

// ORV_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, whichever compiler made it:
// GCC says so with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ORV_ADDRESS_SANITIZER
#define ORV_ADDRESS_SANITIZER 0
#endif
