/*
 * Both conversions share one iconv loop that fills a fixed buffer, appends it to the result and
 * replaces each byte iconv rejects. Empty input gives an empty string.
 */
#include "platform/text/text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

std::string Convert(const char* to, const char* from, std::string_view in, const char* bad,
                    size_t badInputStep) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter at all: pass ASCII through, replace the rest.
    for (unsigned char c : in) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[1024];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1)) {
      // The 1024-byte buffer filled up, which is no fault of the input: src already points past
      // what was converted, so the loop goes on with an emptied buffer.
      if (errno == E2BIG) continue;
      // Invalid or incomplete sequence: replace and step over it.
      out += bad;
      size_t step = std::min(badInputStep, srcLeft);
      src += step;
      srcLeft -= step;
      // Puts the converter back in its initial state, so the rejected bytes cannot affect what
      // follows.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buffer;
  size_t dstLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buffer, dst - buffer);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, "?", 1); }

}  // namespace platform
