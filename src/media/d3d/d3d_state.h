#pragma once

namespace mo4D {

// The 3D layer's state.
struct State {
  bool Ready = false;
};

}  // namespace mo4D
