#pragma once
#include <string>

#include "platform/mci/mci.h"

struct Engine;

namespace moMusic::detail {

// The engine's MCI devices, made at first use; nullptr on a platform without them.
platform::Mci* MciOf(Engine& e);
// A command whose answer and result the caller does not need.
void Send(Engine& e, const std::string& command);

}  // namespace moMusic::detail
