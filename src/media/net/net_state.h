#pragma once
#include <array>
#include <cstdint>

// The beginning of a network layer: the installed service providers, read at start-up, and
// the state of a session that no operation of the system ever opens.
struct ServiceProviderRecord {
  std::array<char, 64> name{};  // NUL-terminated CP932; empty: a free record
  std::array<uint8_t, 16> guid{};  // a copy: the enumeration's own lives only for its callback
};

// A message to the other players: sequence number, type (1: the player leaves), text.
struct NetMessage {
  int32_t sequence = 0;
  int32_t type = 0;
  std::array<char, 104> text{};
};
static_assert(sizeof(NetMessage) == 112);

inline constexpr int kServiceProviderSlots = 16;
inline constexpr int kServiceProvidersFilled = 15;  // the last record always stays free
inline constexpr int kNetMessageSlots = 11;
inline constexpr int kNetMessageTypeLeave = 1;

struct NetState {
  std::array<ServiceProviderRecord, kServiceProviderSlots> ServiceProviderList{};
  int32_t ServiceProviderCount = 0;
  std::array<std::array<uint8_t, 48>, 16> SessionList{};  // cleared by the reset, never filled
  std::array<NetMessage, kNetMessageSlots> Messages{};

  bool SessionObject = false;  // no operation creates one
  int32_t LocalPlayer = 0;
  int32_t OutsideSession = 1;
  int32_t Joined = 0;
  int32_t MessageSequence = 0;
};
