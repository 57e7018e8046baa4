/*
 * Walks a format text once, copying plain characters and turning each accepted conversion into
 * text made from the next integer argument. Parse reads a conversion into a Conversion record,
 * Convert pads and writes it, and all output goes through a Sink that drops whatever exceeds the
 * limit. The argument index moves on only when a conversion has parsed completely.
 */
#include "common/int_format.h"

#include <algorithm>

namespace {

// Output that never grows past its limit.
struct Sink {
  std::string out;
  size_t limit;
  bool ended = false;  // a NUL byte was written: the text ends there

  bool Full() const { return ended || out.size() >= limit; }
  void Put(char c) {
    if (Full()) return;
    if (c == '\0') {
      ended = true;
      return;
    }
    out += c;
  }
  void Put(std::string_view s) {
    for (char c : s) Put(c);
  }
  // Stops as soon as the sink is full, so a huge width costs no more steps than the room left.
  void Repeat(char c, int64_t n) {
    for (; n > 0 && !Full(); --n) Put(c);
  }
};

struct Conversion {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int64_t width = 0;
  int64_t precision = -1;  // none
  int length = 0;          // 0 int, 1 h, 2 hh, 3 l
  char conversion = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Saturating, so "%99999999999999d" stays a large width.
int64_t Number(std::string_view f, size_t& i) {
  int64_t v = 0;
  while (i < f.size() && IsDigit(f[i])) {
    // The cap of 2^40 is applied at every digit, so v * 10 + 9 stays inside 64 bits however many
    // digits follow.
    v = std::min<int64_t>(v * 10 + (f[i] - '0'), int64_t(1) << 40);
    ++i;
  }
  return v;
}

// Reads the conversion after a '%' at `i`; false when it is not one we accept. `next`
// counts the arguments taken.
bool Parse(std::string_view f, size_t& i, std::span<const int32_t> args, size_t& next, Conversion& s) {
  for (; i < f.size(); ++i) {
    char c = f[i];
    if (c == '-')
      s.left = true;
    else if (c == '+')
      s.plus = true;
    else if (c == ' ')
      s.space = true;
    else if (c == '#')
      s.alt = true;
    else if (c == '0')
      s.zero = true;
    else
      break;
  }
  if (i < f.size() && f[i] == '*') {
    if (next >= args.size()) return false;
    // Widened before the sign test, so negating INT32_MIN is defined.
    int64_t w = args[next++];
    if (w < 0) {
      s.left = true;
      w = -w;
    }
    s.width = w;
    ++i;
  } else {
    s.width = Number(f, i);
  }
  if (i < f.size() && f[i] == '.') {
    ++i;
    if (i < f.size() && f[i] == '*') {
      if (next >= args.size()) return false;
      int64_t p = args[next++];
      s.precision = p < 0 ? -1 : p;
      ++i;
    } else {
      s.precision = Number(f, i);
    }
  }
  if (i < f.size() && f[i] == 'h') {
    s.length = 1;
    ++i;
    if (i < f.size() && f[i] == 'h') {
      s.length = 2;
      ++i;
    }
  } else if (i < f.size() && f[i] == 'l') {
    s.length = 3;
    ++i;
    if (i < f.size() && f[i] == 'l') return false;  // 64-bit arguments: not ours
  }
  if (i >= f.size()) return false;
  s.conversion = f[i++];
  switch (s.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c':
      // A '*' may have used up the last argument; the value itself still needs one.
      return next < args.size();
    default:
      return false;
  }
}

std::string Digits(uint64_t v, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string d;
  // Zero gives an empty string; Convert decides whether a 0 is shown.
  while (v) {
    d += digits[v % base];
    v /= base;
  }
  std::reverse(d.begin(), d.end());
  return d;
}

void Convert(Sink& out, const Conversion& s, int32_t arg) {
  if (s.conversion == 'c') {
    int64_t pad = std::max<int64_t>(s.width - 1, 0);
    if (!s.left) out.Repeat(' ', pad);
    out.Put(char(uint8_t(arg)));
    if (s.left) out.Repeat(' ', pad);
    return;
  }
  const bool isSigned = s.conversion == 'd' || s.conversion == 'i';
  int64_t value = arg;
  // h and hh keep only the low 16 or 8 bits of the argument: %hhd of 255 prints -1, %hhu prints
  // 255.
  if (s.length == 1)
    value = isSigned ? int64_t(int16_t(arg)) : int64_t(uint16_t(arg));
  else if (s.length == 2)
    value = isSigned ? int64_t(int8_t(arg)) : int64_t(uint8_t(arg));
  else if (!isSigned)
    value = int64_t(uint32_t(arg));

  std::string sign;
  uint64_t magnitude = value < 0 ? uint64_t(-value) : uint64_t(value);
  if (isSigned) {
    if (value < 0)
      sign = "-";
    else if (s.plus)
      sign = "+";
    else if (s.space)
      sign = " ";
  }
  unsigned base = s.conversion == 'o' ? 8 : (s.conversion == 'x' || s.conversion == 'X') ? 16 : 10;
  std::string digits = Digits(magnitude, base, s.conversion == 'X');
  if (magnitude == 0 && s.precision != 0) digits = "0";
  std::string prefix = sign;
  if (s.alt && base == 16 && magnitude != 0) prefix += s.conversion == 'X' ? "0X" : "0x";
  int64_t zeros = s.precision > int64_t(digits.size()) ? s.precision - int64_t(digits.size()) : 0;
  // The octal # form wants a leading 0, added only when the precision has not given one: %#o of 8
  // prints 010, and %#.0o of 0 prints 0.
  if (s.alt && base == 8 && zeros == 0 && (digits.empty() || digits[0] != '0')) zeros = 1;
  int64_t body = int64_t(prefix.size()) + zeros + int64_t(digits.size());
  int64_t pad = std::max<int64_t>(s.width - body, 0);
  // Zero padding goes between prefix and digits and yields to '-' or a precision: %05d of -42
  // gives -0042, while %05.1d gives two spaces and -42.
  if (s.zero && !s.left && s.precision < 0) {
    zeros += pad;
    pad = 0;
  }
  if (!s.left) out.Repeat(' ', pad);
  out.Put(prefix);
  out.Repeat('0', zeros);
  out.Put(digits);
  if (s.left) out.Repeat(' ', pad);
}

}  // namespace

std::string FormatIntegers(std::string_view f, std::span<const int32_t> args, size_t capacity) {
  // One byte is kept for the terminator; a capacity of 0 or 1 gives an empty text.
  Sink out{{}, capacity > 0 ? capacity - 1 : 0};
  size_t next = 0;
  for (size_t i = 0; i < f.size() && !out.Full();) {
    if (f[i] != '%') {
      out.Put(f[i++]);
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {
      out.Put('%');
      i += 2;
      continue;
    }
    size_t start = i++;
    // Parse counts on a copy, so an argument that a '*' took in a rejected conversion is given
    // back to the next one.
    size_t taken = next;
    Conversion s;
    if (Parse(f, i, args, taken, s)) {
      next = taken;
      Convert(out, s, args[next++]);
    } else {
      // Not a conversion we accept: the text stands as written, up to where it stopped.
      out.Put(f.substr(start, i - start));
    }
  }
  return out.out;
}
