#pragma once
#include <cstdint>
#include <string_view>

#include "script/message_text/message_block.h"
#include "script/message_text/message_window.h"

struct Engine;

namespace message_text {

// One output step over the current page: text from the page start to its end, typed from
// the shown end on until `msgSpeed` bytes are used or something ends the step early.
struct OutputStep {
  OutputStep(Engine& engine, int32_t runner, int32_t slot, const MessageBlock& b,
             const MessageSettings& s, const MessageWindow& w)
      : e(engine), object(runner), textSlot(slot), block(b), settings(s), window(w) {}

  Engine& e;
  int32_t object;
  int32_t textSlot;  // the variable that holds the text number, 0 none
  const MessageBlock& block;
  const MessageSettings& settings;
  const MessageWindow& window;

  std::string_view page;  // the page's bytes, ending before the entry's NUL
  int64_t pageStart = 0;  // offset of the page in the text entry
  int64_t i = 0;          // the byte being read, from the page start
  int64_t budgetEnd = 0;  // the step ends once i reaches this
  int64_t penX = 0, penY = 0;
  bool ended = false;    // the step ends now
  bool waitSet = false;  // "%t" set the wait: it is not reloaded from the step delay

  // The byte at page offset k; 0 (the terminator) at and beyond the page's end.
  uint8_t At(int64_t k) const {
    return k >= 0 && k < int64_t(page.size()) ? static_cast<uint8_t>(page[size_t(k)]) : 0;
  }
  int32_t CurrentSize() const { return settings.SizeOf(block.Get(msgSizeMode)); }
  // The pen to the start of the next line.
  void NewLine() {
    penX = window.x1;
    penY += settings.LineHeight();
  }
  // Writes `target` to the text variable and starts over on the same page offset 0; the
  // step ends.
  void Jump(int64_t target);
};

// Types from the step's index until its budget is used or something ends it, then finishes
// the step: the work image carries the page while the step runs and goes back into the
// working copy after it; the shown end, the pen and the wait go back into the block.
void RunOutputStep(OutputStep& step);

// One "%" code at the step's index (step 9 of the typing): its effect, and the index past
// what it consumed.
void RunMarkup(OutputStep& step);

}  // namespace message_text
