#include "scene/text_file.h"

#include <algorithm>
#include <new>

#include "common/budgeted_read.h"
#include "engine.h"
#include "media/error_box.h"

namespace {

// The text a file holds: inverted after a first byte 0xFF, ending at its first NUL.
std::string DecodeText(const std::vector<uint8_t>& file) {
  std::string text;
  if (!file.empty() && file[0] == 0xFF) {
    text.reserve(file.size() - 1);
    for (size_t i = 1; i < file.size(); ++i) text.push_back(char(uint8_t(~file[i])));
  } else {
    text.assign(file.begin(), file.end());
  }
  text.resize(std::min(text.size(), text.find('\0')));
  return text;
}

// Calls f(start, length) for every entry of the text, left to right.
template <class F>
void ForEachEntry(const std::string& text, F&& f) {
  size_t start = 0;
  for (size_t k = 0; k + 1 < text.size();) {
    if (text[k] == '%' && text[k + 1] == '%') {
      f(start, k - start);
      k += 2;
      start = k;
    } else {
      ++k;
    }
  }
}

std::vector<std::string> SplitText(const std::string& text, size_t count) {
  std::vector<std::string> entries;
  entries.reserve(count);
  ForEachEntry(text, [&](size_t start, size_t n) { entries.push_back(text.substr(start, n)); });
  return entries;
}

size_t EntryCount(const std::string& text) {
  size_t count = 0;
  ForEachEntry(text, [&](size_t, size_t) { ++count; });
  return count;
}

}  // namespace

std::vector<std::string> SplitTextFile(const std::vector<uint8_t>& file) {
  std::string text = DecodeText(file);
  return SplitText(text, EntryCount(text));
}

void ReadTextFile(Engine& e, const char* name) {
  BudgetLease loading(e.budget), entries(e.budget);
  bool read = false;
  try {
    std::vector<uint8_t> bytes;
    if (ReadWithinBudget(*e.platform.files, name, kAnyFileSize, loading, bytes) == ReadResult::Ok &&
        loading.Take(bytes.size())) {
      std::string text = DecodeText(bytes);
      size_t count = EntryCount(text);
      // Each entry holds its characters and its own string; together never more than the
      // text and one string an entry.
      read = entries.Take(text.size() + count * (sizeof(std::string) + 1));
      if (read) e.scene.TextTable = SplitText(text, count);
    }
  } catch (const std::bad_alloc&) {
    read = false;
  }
  if (!read) {
    ShowMessage(e, "テキストファイルが開けませんでした。\nアプリケーションを終了します。");
    e.shell.QuitFlag = 1;
    return;
  }
  e.scene.Held.Absorb(entries);
}
