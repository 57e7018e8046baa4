/*
 * Turns the scene-0 records of the scene table into shell and script settings. A record's code
 * picks the field, which takes either the record's text or the number read from it.
 */
#include "shell/settings.h"

#include <cstdlib>

#include "engine.h"

void ApplyGlobalSettings(Engine& e) {
  for (const SceneRecord& r : e.scene.SceneTable) {
    if (r.scene != 0) continue;
    std::string text = r.Text();
    // Text that does not begin with a number reads as 0.
    int value = std::atoi(text.c_str());
    switch (r.code) {
      case kSettingTitle:
        e.shell.WindowTitle = text;
        break;
      case kSettingScreenWidth:
        e.shell.ScreenWidth = value;
        break;
      case kSettingScreenHeight:
        e.shell.ScreenHeight = value;
        break;
      case kSettingAskFullScreen:
        e.shell.AskFullScreen = value;
        break;
      case kSettingColor32:
        e.script.sColor = value != 0 ? 1 : 0;
        break;
      case kSettingAngleSteps:
        // Only 256 and 4096 steps have tables; another value keeps the current resolution.
        SetAngleSteps(e.angles, value);
        break;
      default:
        break;
    }
  }
}
