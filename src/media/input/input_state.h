#pragma once

namespace moSystem {

// Input devices and the event queue.
struct State {
  bool Ready = false;
};

}  // namespace moSystem
