#include <algorithm>

#include "platform/text/font.h"

namespace platform {

std::vector<TextLine> BreakTextLines(std::string_view text, int maxWidth, bool wordBreak,
                                     const std::function<int(std::string_view)>& advance) {
  std::vector<TextLine> lines;
  size_t i = 0;
  while (i < text.size()) {
    // One paragraph: up to the next line break.
    size_t end = i;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
      end += Cp932CharLength(text.substr(end));
    end = std::min(end, text.size());
    size_t next = end;
    if (next < text.size()) {
      next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    }

    TextLine line{i, i, 0};
    int full = 0;  // the width with the hanging spaces
    bool content = false;
    size_t p = i;
    while (p < end) {
      // The next unit: a run of spaces, a single-byte word, or one double-byte character.
      size_t q = p;
      int w = 0;
      bool spaces = text[p] == ' ';
      if (spaces) {
        while (q < end && text[q] == ' ') w += advance(text.substr(q++, 1));
      } else if (Cp932CharLength(text.substr(p, end - p)) == 2) {
        w = advance(text.substr(p, 2));
        q = p + 2;
      } else {
        while (q < end && text[q] != ' ' && Cp932CharLength(text.substr(q, end - q)) == 1)
          w += advance(text.substr(q++, 1));
      }
      if (wordBreak && !spaces && content && full + w > maxWidth) {
        lines.push_back(line);
        line = {p, p, 0};
        full = 0;
        content = false;
      }
      if (spaces && wordBreak && !content && line.begin != i) {
        // Spaces at the start of a wrapped line are swallowed by the break.
        line.begin = line.end = q;
        p = q;
        continue;
      }
      full += w;
      line.end = q;
      if (!spaces) {
        line.width = full;
        content = true;
      } else if (!wordBreak) {
        line.width = full;
      }
      p = q;
    }
    lines.push_back(line);
    i = next;
  }
  return lines;
}

}  // namespace platform
