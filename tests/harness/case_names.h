#pragma once
// Names for the cases of parameterised suites: a test's name comes from what the case says,
// never from its printed bytes, so it reads the same in every build.
#include <cctype>
#include <string>
#include <string_view>

// Letters and digits kept, anything else an underscore; an empty text reads "none".
inline std::string CaseName(std::string_view text) {
  if (text.empty()) return "none";
  std::string n;
  for (char c : text) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

// A number as a name: "minus" before a negative one.
inline std::string CaseName(long long value) {
  return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value);
}

// The generator for cases that carry their own `title`.
struct ByTitle {
  template <class Info>
  std::string operator()(const Info& info) const {
    return CaseName(info.param.title);
  }
};

// The generator for suites run at a colour depth in bits.
struct ByDepth {
  template <class Info>
  std::string operator()(const Info& info) const {
    return std::to_string(info.param) + "bit";
  }
};
