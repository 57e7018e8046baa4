#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// One installed network service provider as the enumeration reports it: its identifier, its
// name (CP932 bytes) and its version.
struct ServiceProvider {
  std::array<uint8_t, 16> guid{};
  std::string name;
  uint32_t major = 0;
  uint32_t minor = 0;
};

// The machine's network service providers. The callback answers true to hear of the next
// one; the result is the enumeration's own (0 when it ran).
class NetProviders {
 public:
  virtual ~NetProviders() = default;
  virtual int32_t Enumerate(const std::function<bool(const ServiceProvider&)>& callback) = 0;
};

// Linux has none of the session services the games were written for: the list is empty.
class NoNetProviders : public NetProviders {
 public:
  int32_t Enumerate(const std::function<bool(const ServiceProvider&)>&) override { return 0; }
};

}  // namespace platform
