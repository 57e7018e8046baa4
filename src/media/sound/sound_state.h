#pragma once

namespace moSound {

// Sound-effect slots and Ogg streams.
struct State {
  bool Ready = false;
};

}  // namespace moSound
