// Where the tests look for the picture suites written by others, and what they say when the
// suites are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "harness/temp_dir.h"
#include "harness/test_data.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(TestDataLookup, TheEnvironmentComesFirst) {
  TempDir dir;
  fs::create_directories(dir.path() / "pngsuite");
  ScopedEnv env("ORV_TESTDATA_DIR", dir.path().c_str());
  EXPECT_EQ(TestDataDir("pngsuite"), dir.path());
  EXPECT_FALSE(MissingTestData("pngsuite"));
}

TEST(TestDataLookup, AMissingSuiteSaysWhereToPutIt) {
  TempDir dir;
  ScopedEnv env("ORV_TESTDATA_DIR", dir.path().c_str());
  auto missing = MissingTestData("no-such-suite");
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->find((dir.path() / "no-such-suite").string()), std::string::npos) << *missing;
  EXPECT_NE(missing->find("ORV_TESTDATA_DIR"), std::string::npos) << *missing;
  EXPECT_EQ(missing->find('\n'), std::string::npos) << "one line";
}

TEST(TestDataLookup, CiIsOnWhenTheVariableSaysSo) {
  struct Case {
    const char* value;
    bool ci;
  };
  for (Case c : {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"false", false},
                 Case{"true", true}, Case{"1", true}}) {
    ScopedEnv env("CI", c.value);
    EXPECT_EQ(InContinuousIntegration(), c.ci) << (c.value ? c.value : "unset");
  }
}

}  // namespace
