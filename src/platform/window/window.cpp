/*
 * Queues a new window's first messages in a fixed order: size, position, activation, then paint,
 * with positions packed into lParam.
 */
#include "platform/window/window.h"

namespace platform {

void PostCreationMessages(Window& w, int clientX, int clientY, int clientWidth,
                          int clientHeight) {
  w.PostMessage({WM_SIZE, SIZE_RESTORED, MakePointParam(clientWidth, clientHeight)});
  w.PostMessage({WM_MOVE, 0, MakePointParam(clientX, clientY)});
  w.PostMessage({WM_ACTIVATEAPP, 1, 0});
  w.PostMessage({WM_PAINT, 0, 0});
}

}  // namespace platform
