#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// printf-style formatting of texts that come from game data, with integer arguments only.
// Accepted: %d %i %u %x %X %o %c and %%, with the flags "-+ #0", a width and a precision
// (digits or '*', which take the next argument) and the length letters h, hh and l. Anything
// else (%s, %n, %f, a conversion past the last argument, a lone '%') is copied as it stands
// and takes no argument. The result holds at most `capacity` - 1 bytes, like a C buffer of
// `capacity` bytes with its terminator; a %c of 0 ends the text there, as it ends a C string.
// For every format the C library would have handled with these arguments, the text is the
// same as its output.
std::string FormatIntegers(std::string_view format, std::span<const int32_t> args, size_t capacity);
