#include "scene/text_file.h"

#include <algorithm>

#include "engine.h"
#include "media/error_box.h"

std::vector<std::string> SplitTextFile(const std::vector<uint8_t>& file) {
  std::string text;
  if (!file.empty() && file[0] == 0xFF) {
    text.reserve(file.size() - 1);
    for (size_t i = 1; i < file.size(); ++i) text.push_back(char(uint8_t(~file[i])));
  } else {
    text.assign(file.begin(), file.end());
  }
  text.resize(std::min(text.size(), text.find('\0')));

  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t k = 0; k + 1 < text.size();) {
    if (text[k] == '%' && text[k + 1] == '%') {
      entries.push_back(text.substr(start, k - start));
      k += 2;
      start = k;
    } else {
      ++k;
    }
  }
  return entries;
}

void ReadTextFile(Engine& e, const char* name) {
  std::vector<uint8_t> bytes;
  if (!e.platform.files->ReadAll(name, bytes)) {
    ShowMessage(e, "テキストファイルが開けませんでした。\nアプリケーションを終了します。");
    e.shell.QuitFlag = 1;
    return;
  }
  e.scene.TextTable = SplitTextFile(bytes);
}
