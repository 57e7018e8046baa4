#pragma once
#include <cstdint>

#include "script/message_text/message_block.h"
#include "script/message_text/message_window.h"

struct Engine;

namespace message_text {

// Choice input flags of the command's fourth argument.
enum ChoiceInput : int32_t { kChoiceUpDown = 1, kChoiceLeftRight = 2, kChoiceMouse = 4 };

// One run in the choosing state: the mouse and the keys move the selection among the
// page's anchors, and the selected anchor's text number (or, without one, the text shown)
// goes into the text variable. The state stays: the script confirms the choice itself.
void RunChoiceStep(Engine& e, int32_t object, int32_t textSlot, int32_t flags,
                   const MessageBlock& block, const MessageWindow& window);

}  // namespace message_text
