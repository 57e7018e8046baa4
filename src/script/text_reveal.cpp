#include "script/text_reveal.h"

#include <algorithm>

namespace {

bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

size_t CharLengthAt(std::string_view text, size_t i) {
  if (i >= text.size()) return 0;
  return IsLeadByte(uint8_t(text[i])) && i + 1 < text.size() ? 2 : 1;
}

RevealedText RevealText(std::string_view entry, size_t pageStart, size_t shownEnd, int64_t speed,
                        bool mark) {
  entry = entry.substr(0, entry.find('\0'));
  pageStart = std::min(pageStart, entry.size());
  shownEnd = std::clamp(shownEnd, pageStart, entry.size());
  const std::string_view page = entry.substr(pageStart);

  RevealedText r;
  r.shownFrom = pageStart;
  r.pageStart = pageStart;
  size_t i = shownEnd - pageStart;
  // The limit, kept within what the page can reach so that no speed overflows it.
  const size_t limit = i + size_t(std::clamp<int64_t>(speed, 1, int64_t(page.size() - i) + 1));
  size_t cut = std::string_view::npos;  // where the shown text ends when a code stopped it
  while (i < limit) {
    if (i >= page.size()) {
      r.state = kWindowTextEnd;
      r.stateChanged = true;
      break;
    }
    if (page[i] == '%' && i + 1 < page.size() && (page[i + 1] == 'p' || page[i + 1] == 's')) {
      const bool pageBreak = page[i + 1] == 'p';
      cut = i;
      r.state = pageBreak ? kWindowPageBreak : kWindowStopCode;
      r.stateChanged = true;
      if (pageBreak) {
        r.pageStart = pageStart + i + 2;
        r.newPage = true;
        i = 0;
      } else {
        i += 2;
      }
      break;
    }
    // Any other "%" pair, and a double-byte character, are revealed whole; a "%" or lead byte
    // that ends the entry is one byte.
    i += page[i] == '%' ? std::min<size_t>(2, page.size() - i) : CharLengthAt(page, i);
  }
  if (cut != std::string_view::npos) {
    r.shown.assign(page.substr(0, cut));
    if (mark) r.shown += kWindowMark;
  } else {
    r.shown.assign(page.substr(0, std::min(i, page.size())));
  }
  r.shownEnd = r.newPage ? r.pageStart : pageStart + i;
  CleanRevealedText(r.shown);
  return r;
}

void CleanRevealedText(std::string& text) {
  for (size_t j = 0; j < text.size(); ++j) {
    if (text[j] == '%') {
      if (j + 1 < text.size() && text[j + 1] == '\n') continue;
      text[j] = ' ';
      if (j + 1 < text.size()) text[++j] = ' ';
    } else if (text[j] == '\t') {
      text[j] = ' ';
    }
  }
}
