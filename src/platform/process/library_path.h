#pragma once
#include <optional>
#include <string>

namespace platform {

// The dynamic loader reads LD_LIBRARY_PATH once, when the process starts, and looks along it
// for every library that a library it loads needs. An empty or relative element names a
// folder beneath the working directory, which is the game folder while the player runs, so a
// game could plant a library there that the loader then runs.

// The path with only its absolute elements, in their order; nothing when it holds no other
// element, or is empty (the loader then ignores it): it needs no change.
std::optional<std::string> AbsoluteLibraryPath(const std::string& path);

// True when the library path this process started with (what the loader reads) holds only
// absolute elements, or the loader ignores it (a set-user-ID or set-group-ID process).
bool StartLibraryPathIsAbsolute();

// At the very start of the program: when the loader's library path holds another element,
// starts this program again, with the same arguments and only the absolute elements (the
// variable removed when none is left). Returns only when nothing needed to change, or the
// new start failed (then false; the loader's view is still the old one).
bool StartWithAbsoluteLibraryPath(char** argv);

}  // namespace platform
