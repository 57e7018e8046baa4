#pragma once
#include <string>

#include "platform/mci/mci.h"

struct Engine;

namespace moMusic::detail {

// The engine's MCI devices, made at first use; nullptr on a platform without them.
platform::Mci* MciOf(Engine& e);
// A command whose answer and result the caller does not need.
void Send(Engine& e, const std::string& command);
// Stops and closes the sequencer, giving its tune's bytes back to the budget.
void CloseSequencer(Engine& e);

}  // namespace moMusic::detail
