#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How a text window reveals a text entry: a few bytes per call, whole characters at a time,
// stopping at the page break "%p", the stop "%s" and the end of the text.

// The states a text window reports in the first slot of its block.
enum TextWindowState : int32_t {
  kWindowRestart = -1,  // written by the script: start the text again
  kWindowRevealing = 0,
  kWindowPageBreak = 1,
  kWindowStopCode = 2,
  kWindowTextEnd = 3,
};

// The mark shown where a page break or stop code stopped the text: "▼" in CP932.
inline constexpr std::string_view kWindowMark = "\x81\xA5";

struct RevealedText {
  std::string shown;          // the page from `shownFrom` up to the revealed end, for display
  size_t shownFrom = 0;       // offset in the entry of the first byte of `shown`
  size_t shownEnd = 0;        // offset up to which the text is revealed now
  size_t pageStart = 0;       // page start after the call (behind a page break it met)
  bool newPage = false;       // a page break was met: `pageStart` moved behind it
  bool stateChanged = false;  // `state` is to be reported; otherwise the old one stays
  int32_t state = kWindowRevealing;
};

// Reveals `speed` more bytes (at least 1; a character or "%" pair that starts before the
// limit is revealed whole) of `entry` from `shownEnd`, the page shown from `pageStart`. The
// entry ends at its size or its first NUL; the caller keeps pageStart <= shownEnd <= that end.
// With `mark` the code that stopped the text shows as the mark.
RevealedText RevealText(std::string_view entry, size_t pageStart, size_t shownEnd, int64_t speed,
                        bool mark);

// The revealed text as it is drawn: every "%" and the byte after it become two spaces unless
// that byte is a line feed; every tab becomes a space.
void CleanRevealedText(std::string& text);

// The byte length of the character at offset i (2 for a CP932 lead byte with its trail byte
// present, 1 otherwise, 0 at the end).
size_t CharLengthAt(std::string_view text, size_t i);
