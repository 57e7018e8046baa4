#pragma once
#include <string>
#include <string_view>

namespace platform {

// Game text is CP932 bytes; the desktop speaks UTF-8. Bytes that do not convert become
// U+FFFD (to UTF-8) or '?' (to CP932); conversion never fails.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace platform
