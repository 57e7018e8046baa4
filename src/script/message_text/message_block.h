#pragma once
#include <cstdint>

struct Engine;

// The state of one message window lives in 61 consecutive script variables, the
// `MessageControlBlock`, whose first slot the script names. The command keeps nothing of
// its own between frames: the script drives the window by writing the block and reads the
// state, the pen and the selected choice back from it.
namespace message_text {

// Positions in the block.
enum BlockSlot : int32_t {
  msgState = 0,
  msgShownEnd = 1,
  msgTextShown = 2,
  msgPageStart = 3,
  msgSpeed = 4,
  msgLineGap = 5,
  msgFont = 6,
  msgBaseSize = 7,
  msgBold = 8,
  msgItalic = 9,
  msgUnderline = 10,
  msgRed = 11,
  msgGreen = 12,
  msgBlue = 13,
  msgLargeSize = 14,
  msgSmallSize = 15,
  msgWait = 16,
  msgStyle = 17,
  msgScrollStep = 18,
  msgSizeMode = 19,
  msgPenX = 20,
  msgPenY = 21,
  msgBackground = 22,
  msgShadowRed = 23,
  msgShadowGreen = 24,
  msgShadowBlue = 25,
  msgChoice = 26,
  msgChoiceX = 27,
  msgChoiceY = 28,
  msgOverflow = 29,
  msgAnchorX0 = 30,       // anchor k: x at 30 + 2k, y at 31 + 2k
  msgAnchorTarget0 = 50,  // anchor k: its text number at 50 + k
  msgStepDelay = 60,
};
inline constexpr int32_t kBlockSlots = 61;
inline constexpr int32_t kAnchors = 10;

inline constexpr int32_t AnchorX(int32_t k) { return msgAnchorX0 + 2 * k; }
inline constexpr int32_t AnchorY(int32_t k) { return msgAnchorX0 + 2 * k + 1; }
inline constexpr int32_t AnchorTarget(int32_t k) { return msgAnchorTarget0 + k; }

// `msgState` values.
enum MessageState : int32_t {
  kRestart = -1,
  kTyping = 0,
  kPageWait = 1,
  kStopped = 2,
  kEnded = 3,
  kChoosing = 4,
};

// `msgOverflow` values; any other value scrolls until the line fits.
inline constexpr int32_t kOverflowPageWait = 1;
inline constexpr int32_t kOverflowContinuous = 2;

// One window's block: slots base to base + 60 of the running object, read truncated and
// written as floating values through the variable tables.
class MessageBlock {
 public:
  MessageBlock(Engine& e, int32_t object, int32_t base) : e_(e), object_(object), base_(base) {}

  // A block must lie wholly inside the variable table; slot 0 names no variable.
  static bool Fits(int32_t base);

  int32_t Get(int32_t slot) const;
  void Set(int32_t slot, double value) const;

 private:
  Engine& e_;
  int32_t object_;
  int32_t base_;
};

// The block's sizes and steps with their defaults and clamps, read once per run.
struct MessageSettings {
  int32_t speed = 1;  // bytes per output step, at least 1
  int32_t lineGap = 0;
  int32_t baseSize = 24;   // 0 in the block means 24
  int32_t largeSize = 48;  // below 1: twice the base size
  int32_t smallSize = 12;  // below 1: half the base size, at least 1
  int32_t scrollStep = 1;  // at least 1, at most the margin below the text area
  int32_t overflow = 0;
  bool background = false;

  int64_t LineHeight() const { return int64_t{lineGap} + 2 + baseSize; }
  // The height of size mode `mode`: 1 large, 2 small, any other the base size.
  int32_t SizeOf(int32_t mode) const {
    return mode == 1 ? largeSize : mode == 2 ? smallSize : baseSize;
  }
};

// `margin` is the window's `dDrawY2` - `cHitY2`: the rows below the text area.
MessageSettings ReadSettings(const MessageBlock& block, int64_t margin);

// The base size alone, as the choice step reads it.
int32_t BaseSizeOf(const MessageBlock& block);

}  // namespace message_text
