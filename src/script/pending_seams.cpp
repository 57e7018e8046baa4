/*
 * Supplies a `ResetObject` that ignores its arguments and changes nothing.
 */
#include "script/pending_seams.h"

void ResetObject(Engine&, int32_t, int32_t, int32_t, int32_t, int32_t) {}
