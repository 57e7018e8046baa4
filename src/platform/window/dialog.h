#pragma once
#include <string>

namespace platform {

enum class BoxKind { Warning, YesNoQuestion };
enum class BoxAnswer { Ok, Yes, No };

// Modal message boxes. Caption and text are UTF-8. When no display can show a box, the
// real implementation writes it to standard error and takes the default answer (OK, or Yes
// for a question), so that no run hangs on a box no one can see.
class Dialog {
 public:
  virtual ~Dialog() = default;
  virtual BoxAnswer Show(const std::string& caption, const std::string& text, BoxKind kind) = 0;
};

}  // namespace platform
