/*
 * Finds the picture suites by trying candidate folders in order, and words the message for a suite
 * that none of them holds. Each call reads the environment and the disk afresh.
 */
#include "harness/test_data.h"

#include <cstdlib>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Candidates() {
  std::vector<fs::path> out;
  // An empty variable counts as unset.
  if (const char* env = std::getenv("ORV_TESTDATA_DIR"); env && *env) out.emplace_back(env);
  if (*ORV_TESTDATA_CONFIGURED) out.emplace_back(ORV_TESTDATA_CONFIGURED);
  out.emplace_back(ORV_TESTDATA_SHARED);
  return out;
}

}  // namespace

fs::path TestDataDir(const std::string& suite) {
  std::vector<fs::path> candidates = Candidates();
  std::error_code ec;
  for (const auto& dir : candidates)
    if (fs::is_directory(dir / suite, ec)) return dir;
  // The shared folder is added unconditionally, so the list is never empty and front() is valid.
  return candidates.front();
}

std::optional<std::string> MissingTestData(const std::string& suite) {
  fs::path dir = TestDataDir(suite);
  std::error_code ec;
  if (fs::is_directory(dir / suite, ec)) return std::nullopt;
  return "the picture suite " + suite + "/ is not installed: put it in " +
         (dir / suite).lexically_normal().string() +
         " or set ORV_TESTDATA_DIR to a folder holding it";
}

bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  if (!ci || !*ci) return false;
  std::string v = ci;
  return v != "0" && v != "false";
}
