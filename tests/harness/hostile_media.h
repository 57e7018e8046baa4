#pragma once
#include <cstdint>
#include <filesystem>

#include "harness/test_films.h"

namespace platform {

// Edits of films that tests wrote with WriteTestFilm, each making one table of the file
// claim far more than the file holds. False when the file has not the table.

// QuickTime films to make the claim below in: one with pictures and sound (about 180 KB)
// and a tiny one of pictures only.
TestFilm ClaimFilmWithSound();
TestFilm ClaimFilmTiny();

// A QuickTime film whose first track claims `samples` samples of one byte each, all in its
// first chunk, each lasting one unit of its time scale.
bool ClaimQuickTimeSamples(const std::filesystem::path& path, uint32_t samples);

// An AVI whose "idx1" chunk claims `bytes` bytes of index.
bool ClaimAviIndexBytes(const std::filesystem::path& path, uint32_t bytes);

// An AVI whose first stream has an OpenDML super index that claims `entries` entries in use,
// those it holds naming the super index itself.
bool ClaimAviOpenDmlEntries(const std::filesystem::path& path, uint32_t entries);

}  // namespace platform
