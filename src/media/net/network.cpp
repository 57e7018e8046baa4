#include "media/net/network.h"

void ResetNetwork(Engine&) {}

void LeaveNetSession(Engine&) {}
