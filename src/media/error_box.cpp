/*
 * Puts messages and questions through the platform's dialog under one shared caption, and turns
 * device error codes into text that callers can append.
 */
#include "media/error_box.h"

#include <cstdio>

#include "engine.h"
#include "media/draw/mo_draw.h"

void ShowMessage(Engine& e, const std::string& utf8Text) {
  e.platform.dialog->Show(kCaption, utf8Text, platform::BoxKind::Warning);
}

int ShowError(Engine& e, const char* /*where*/, const std::string& utf8Text) {
  // The flip has to come first, so that the box opens over the desktop surface.
  if (e.draw.Started) moDraw::FlipToGDISurface(e);
  ShowMessage(e, utf8Text);
  return 0;
}

std::string ErrorCodeText(uint32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", code);
  return std::string(":code:") + buf;
}

bool AskYesNo(Engine& e, const std::string& utf8Text) {
  return e.platform.dialog->Show(kCaption, utf8Text, platform::BoxKind::YesNoQuestion) ==
         platform::BoxAnswer::Yes;
}
