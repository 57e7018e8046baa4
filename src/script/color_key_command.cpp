// The colour-key command: a colour-key mode applied again to every image of the scene, as the
// scene load applies the mode of its screen settings, with the command's colour in place of
// the settings' one. The screen settings stay as they are, so the next scene load applies
// its own mode again.
#include "scene/color_keys.h"
#include "script/drawing_commands.h"

void CmdSetColorKey(Engine& e, int32_t, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ApplyColorKeys(e, a1, int32_t((a2 & 0xFF) | (a3 & 0xFF) << 8 | (a4 & 0xFF) << 16));
}
