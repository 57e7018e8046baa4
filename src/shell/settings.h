#pragma once

struct Engine;

// Applies the global settings: every scene-0 record of the scene table, in file order, so a
// later record overrides an earlier one. Records of other scenes are never settings.
void ApplyGlobalSettings(Engine& e);
