#pragma once
#include <filesystem>
#include <optional>
#include <string>

// The picture suites written by others (pngsuite/, bmpsuite/), which no clone of the project
// carries. They are looked for at ORV_TESTDATA_DIR from the environment, then at the folder
// CMake was given as ORV_TESTDATA_DIR, then at ../shared/testdata beside the source folder.

// The folder that holds `suite`, or where it was last looked for when no folder holds it.
std::filesystem::path TestDataDir(const std::string& suite);
// Nothing when `suite` is found; else the line that says where to put it.
std::optional<std::string> MissingTestData(const std::string& suite);
// True when the CI variable is set: a missing suite is then a failure, not a skip.
bool InContinuousIntegration();

// At the start of a test that reads `suite`: skips it when the suite is missing (fails it
// under CI).
#define ORV_REQUIRE_TEST_DATA(suite)                        \
  do {                                                      \
    if (auto orvMissing = MissingTestData(suite)) {         \
      if (InContinuousIntegration()) FAIL() << *orvMissing; \
      GTEST_SKIP() << *orvMissing;                          \
    }                                                       \
  } while (0)
