#pragma once

struct Engine;

// One frame of all objects: the kind routines of the camera range, the skip decision, the
// directly updated range with each directly drawn sprite drawn right after its own update,
// then every live object's previous position.
void UpdateObjects(Engine& e);
