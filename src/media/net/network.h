#pragma once

struct Engine;

// The list of network service providers, read at start-up.
void ResetNetwork(Engine& e);
void LeaveNetSession(Engine& e);
