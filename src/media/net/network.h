#pragma once
#include <cstdint>

#include "platform/net/net.h"

struct Engine;

// Start-up: clears the network state and lists the installed service providers (at most 15);
// the enumeration's own result.
int32_t ResetNetwork(Engine& e);
// One provider into the list: false (stop) once the 15 records are filled.
bool EnumServiceProviderCallback(Engine& e, const platform::ServiceProvider& provider);
// Shutdown: leaves an open session, telling the other players; nothing without one.
void LeaveNetSession(Engine& e);
