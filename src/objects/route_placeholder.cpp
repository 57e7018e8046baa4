#include "objects/route.h"

// Routes are not followed yet: the motion layer replaces this file.
void FollowRoute(Engine&, int32_t) {}
