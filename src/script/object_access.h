#pragma once
#include <cstdint>

#include "common/bytes.h"

struct Engine;

// The raw record of object n, or nullptr when n is outside the scene's table (the scratch
// record at the end included). Every object number a script brings is checked here.
uint8_t* ObjectBytes(Engine& e, int32_t n);
// Number of records in the table, the scratch record included.
int32_t ObjectTableSize(const Engine& e);

// Record fields the interpreter itself drives.
namespace rec {
constexpr int kState = 0x000;
constexpr int kPathEvent = 0x094;
constexpr int kKind = 0x404;
constexpr int kEventObject = 0x11C;
constexpr int kLineCounter = 0x120;
constexpr int kRetVal = 0x124;
constexpr int kScriptCount = 0x144;
constexpr int kNowFlag = 0x148;
constexpr int kXnpos = 0x054, kYnpos = 0x058, kZnpos = 0x05C;
constexpr int kXadd = 0x0D8, kYadd = 0x0DC, kZadd = 0x0E0;
constexpr int kFirstLine = 0x004;  // event objects: 50 lines of five words from here
constexpr int kLineBytes = 20;
constexpr int kLines = 50;

inline int32_t I32(const uint8_t* r, int off) { return LoadI32(r + off); }
inline void SetI32(uint8_t* r, int off, int32_t v) { StoreI32(r + off, v); }
inline float F32(const uint8_t* r, int off) { return LoadF32(r + off); }
inline void SetF32(uint8_t* r, int off, float v) { StoreF32(r + off, v); }
}  // namespace rec

constexpr int32_t kStateStopped = 300;
constexpr int32_t kStateActive = 400;
constexpr int32_t kKindPath = 3;
constexpr int32_t kKindEvent = 10;
