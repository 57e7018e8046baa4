/*
 * Keeps a list of network service providers and the state of a session. ResetNetwork clears
 * everything and then enumerates, with EnumServiceProviderCallback storing one provider per call.
 * LeaveNetSession puts the session fields back to their outside state.
 */
#include "media/net/network.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine.h"

namespace {

constexpr size_t kNameBytes = 60;  // of a provider's name, with its version behind it

}  // namespace

int32_t ResetNetwork(Engine& e) {
  NetState& n = e.net;
  // An empty name marks a record as free, so this must come before the enumeration, whose callback
  // looks for free records.
  for (ServiceProviderRecord& r : n.ServiceProviderList) r.name[0] = 0;
  for (auto& r : n.SessionList) r[0] = 0;
  for (NetMessage& m : n.Messages) {
    m.sequence = 0;
    m.type = 0;
    m.text[0] = 0;
  }
  n.OutsideSession = 1;
  n.ServiceProviderCount = 0;
  n.MessageSequence = 0;
  n.Joined = 0;
  n.LocalPlayer = 0;
  if (!e.platform.net) return 0;
  return e.platform.net->Enumerate(
      [&e](const platform::ServiceProvider& p) { return EnumServiceProviderCallback(e, p); });
}

bool EnumServiceProviderCallback(Engine& e, const platform::ServiceProvider& provider) {
  NetState& n = e.net;
  auto free = std::find_if(n.ServiceProviderList.begin(),
                           n.ServiceProviderList.begin() + kServiceProvidersFilled,
                           [](const ServiceProviderRecord& r) { return r.name[0] == 0; });
  if (free == n.ServiceProviderList.begin() + kServiceProvidersFilled) return false;
  ServiceProviderRecord& r = *free;
  // The name ends at its first NUL, its own end or 60 bytes, whichever comes first; without a NUL,
  // find gives the largest size_t and drops out of the minimum.
  size_t length = std::min(provider.name.find('\0'), std::min(provider.name.size(), kNameBytes));
  std::memcpy(r.name.data(), provider.name.data(), length);
  r.name[length] = 0;
  char version[32];
  int versionLength = std::snprintf(version, sizeof version, " V%u.%u", provider.major, provider.minor);
  // The version is added whole or not at all: " V1.0" has 5 bytes, so it fits behind a name of 54
  // bytes but not of 55.
  if (versionLength > 0 && length + size_t(versionLength) < kNameBytes)
    std::memcpy(r.name.data() + length, version, size_t(versionLength) + 1);
  r.guid = provider.guid;
  // Records fill from the front, so the index plus one is the count.
  n.ServiceProviderCount = int32_t(free - n.ServiceProviderList.begin()) + 1;
  return true;
}

void LeaveNetSession(Engine& e) {
  NetState& n = e.net;
  if (!n.SessionObject) return;
  if (n.OutsideSession == 0) {
    // The leave message for every player; there is no session service here to carry it.
    n.MessageSequence = n.MessageSequence == INT32_MAX ? INT32_MIN : n.MessageSequence + 1;
    NetMessage& m = n.Messages[0];
    m.sequence = n.MessageSequence;
    m.type = kNetMessageTypeLeave;
    m.text[0] = 0;
  }
  n.SessionObject = false;
  n.Joined = 0;
  n.OutsideSession = 1;
}
