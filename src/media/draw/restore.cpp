/*
 * Brings lost surfaces back, the primary first, then the back buffer and the internal objects,
 * whose contents are not redrawn here, and last the named images, which are swapped in again.
 */
#include "engine.h"
#include "media/draw/mo_draw.h"

namespace moDraw {

void RestoreSurfaces(Engine& e) {
  State& d = e.draw;
  e.platform.display->RestorePrimary();
  if (d.BackBuffer && d.BackBuffer->IsLost()) d.BackBuffer->Restore();
  for (int i = 0; i < kInternalSlots; ++i) {
    platform::Surface* s = d.ImageObjectTable[size_t(i)].surface.get();
    if (s && s->IsLost()) s->Restore();
  }
  for (int i = kInternalSlots; i < kImageSlots; ++i) {
    ImageObject& o = d.ImageObjectTable[size_t(i)];
    if (o.name.empty() || !o.surface || !o.surface->IsLost()) continue;
    o.surface->Restore();
    if (o.name == "*") continue;  // created pictures come back with undefined contents
    // SwapObject is passed no key, so the record's own goes into LoadKeyColor before the call.
    d.LoadKeyColor = o.key;
    std::string name = o.name;  // the swap rewrites the record
    SwapObject(e, name, i, o.kind);
  }
}

}  // namespace moDraw
