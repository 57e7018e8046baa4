#include "media/d3d/mo4d.h"

#include "engine.h"

namespace mo4D {

int Init(Engine& e) {
  e.d3d.Ready = false;
  return 1;
}

void Release(Engine& e) { e.d3d.Ready = false; }

}  // namespace mo4D
