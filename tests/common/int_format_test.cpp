#include "common/int_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Format(const std::string& f, std::vector<int32_t> args, size_t capacity = 260) {
  return FormatIntegers(f, args, capacity);
}

// Formats the C library handles with int arguments give its text exactly.
TEST(IntFormat, MatchesTheCLibraryForIntegerFormats) {
  struct Case {
    const char* format;
    int32_t value;
  };
  const Case cases[] = {
      {"%d", 12},     {"%d", -305},       {"%d", INT32_MIN}, {"%i", 7},           {"%5d", 42},
      {"%-5d|", 42},  {"%05d", -42},      {"%+d", 3},        {"% d", 3},          {"%.3d", 7},
      {"%8.3d", -7},  {"%.0d", 0},        {"%u", -1},        {"%x", 255},         {"%X", 0xBEEF},
      {"%#x", 255},   {"%#X", 0},         {"%o", 8},         {"%#o", 8},          {"%#o", 0},
      {"%08x", 0x1F}, {"%-08d|", 9},      {"%hd", 70000},    {"%hhd", 300},       {"%hu", -1},
      {"%c", 'A'},    {"%3c|", 'B'},      {"%-3c|", 'C'},    {"score %d%%", 100}, {"%0-6d|", 5},
      {"%+.4d", -12}, {"[%10.5x]", 0xAB}, {"%#.3o", 8},      {"%+05d", 12},       {"% 05d", 12},
  };
  for (const Case& c : cases) {
    char expected[300];
    std::snprintf(expected, sizeof expected, c.format, c.value);
    EXPECT_EQ(Format(c.format, {c.value}), expected) << c.format;
  }
}

// A long is 32 bits wide, as on the platform the formats were written for.
TEST(IntFormat, LongIsThirtyTwoBits) { EXPECT_EQ(Format("%ld %lu", {-9, -1}), "-9 4294967295"); }

TEST(IntFormat, StarTakesWidthAndPrecisionFromTheArguments) {
  EXPECT_EQ(Format("[%*d]", {5, 42}), "[   42]");
  EXPECT_EQ(Format("[%*d]", {-5, 42}), "[42   ]");
  EXPECT_EQ(Format("[%.*d]", {4, 42}), "[0042]");
  EXPECT_EQ(Format("[%.*d]", {-1, 42}), "[42]");
}

// Anything but an integer conversion stays as written and takes no argument, so a label
// from game data can neither read nor write through a number.
TEST(IntFormat, PrintsAnythingElseLiterally) {
  struct Case {
    const char* format;
    std::vector<int32_t> args;
    const char* text;
  };
  const Case cases[] = {
      {"%s", {1}, "%s"},        {"%n", {1}, "%n"}, {"a%sb%d", {7}, "a%sb7"}, {"%f %d", {3}, "%f 3"},
      {"%lld", {1, 2}, "%lld"}, {"%p", {1}, "%p"}, {"50%", {}, "50%"},       {"%5", {1}, "%5"},
      {"%d %d", {1}, "1 %d"},  // past the last argument
      {"%*d", {4}, "%*d"},     // the star took the only argument
      {"%%d", {1}, "%d"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.args), c.text) << c.format;
}

TEST(IntFormat, TruncatesToTheBuffer) {
  EXPECT_EQ(Format("%0300d", {1}).size(), 259u);
  EXPECT_EQ(Format("%0300d", {1}), std::string(259, '0'));
  EXPECT_EQ(Format("%-300d", {1}), "1" + std::string(258, ' '));
  EXPECT_EQ(Format("%999999999999999999d", {1}).size(), 259u);
  EXPECT_EQ(Format("abcdef", {}, 4), "abc");
  EXPECT_EQ(Format("abc", {}, 0), "");
  EXPECT_EQ(Format(std::string(400, 'x'), {}).size(), 259u);
}

TEST(IntFormat, ACharacterZeroEndsTheText) { EXPECT_EQ(Format("ab%cde", {0}), "ab"); }

}  // namespace
