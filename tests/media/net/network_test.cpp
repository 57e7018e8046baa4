// The service-provider list read at start-up and the session leave at shutdown.
#include <gtest/gtest.h>

#include <string>

#include "engine.h"
#include "media/net/network.h"
#include "platform/null/null_platform.h"

namespace {

class NetworkTest : public ::testing::Test {
 protected:
  NetworkTest() : platform_("."), e_(platform_) {}

  // Appends to the null platform's list without clearing it. Several providers get their index
  // added to the name, a single one keeps the plain name so its exact length can be tested. The
  // first guid byte is the index plus one, so record 14 carries 15.
  void Provide(int count, const std::string& name = "Provider", uint32_t major = 1,
               uint32_t minor = 0) {
    for (int i = 0; i < count; ++i) {
      platform::ServiceProvider p;
      p.guid[0] = uint8_t(i + 1);
      p.name = name + (count > 1 ? std::to_string(i) : "");
      p.major = major;
      p.minor = minor;
      platform_.nullNet().providers.push_back(p);
    }
  }
  std::string Name(int record) { return e_.net.ServiceProviderList[size_t(record)].name.data(); }

  // Declared before the engine because the engine is constructed from it; members are built in
  // this order and destroyed in reverse.
  platform::NullPlatform platform_;
  Engine e_;
};

// Of twenty providers sixteen are reported: the sixteenth finds the list full and ends the
// enumeration. Record 15 exists but keeps an empty name.
TEST_F(NetworkTest, TheListHoldsTheFirstFifteenAndStopsTheEnumerationAtTheSixteenth) {
  Provide(20);
  EXPECT_EQ(ResetNetwork(e_), 0);
  EXPECT_EQ(e_.net.ServiceProviderCount, 15);
  EXPECT_EQ(platform_.nullNet().reported, 16);
  EXPECT_EQ(Name(0), "Provider0 V1.0");
  EXPECT_EQ(Name(14), "Provider14 V1.0");
  EXPECT_EQ(Name(15), "");
  EXPECT_EQ(e_.net.ServiceProviderList[14].guid[0], 15);
}

TEST_F(NetworkTest, NamesAreCutAndTheVersionAddedOnlyWhereItFits) {
  struct Case {
    size_t length;
    uint32_t major, minor;
    std::string expected;
  };
  // Name and version together must stay below 60 characters: 53 + 6 is 59 and fits, 58 + 5 is 63
  // and leaves the version out. A longer name is itself cut at 60.
  const Case cases[] = {
      {8, 1, 0, std::string(8, 'n') + " V1.0"},
      {54, 2, 10, std::string(54, 'n')},  // 54 + " V2.10" is not below 60
      {53, 2, 10, std::string(53, 'n') + " V2.10"},
      {58, 1, 0, std::string(58, 'n')},
      {70, 1, 0, std::string(60, 'n')},
  };
  for (const Case& c : cases) {
    platform_.nullNet().providers.clear();
    Provide(1, std::string(c.length, 'n'), c.major, c.minor);
    ResetNetwork(e_);
    EXPECT_EQ(Name(0), c.expected) << c.length;
    EXPECT_EQ(e_.net.ServiceProviderCount, 1);
  }
}

TEST_F(NetworkTest, TheResetClearsAnEarlierListAndNoProvidersLeaveItEmpty) {
  Provide(3);
  ResetNetwork(e_);
  platform_.nullNet().providers.clear();
  // Values a reset must change, so that the checks below cannot pass on what the first reset left.
  e_.net.MessageSequence = 7;
  e_.net.OutsideSession = 0;
  EXPECT_EQ(ResetNetwork(e_), 0);
  EXPECT_EQ(e_.net.ServiceProviderCount, 0);
  EXPECT_EQ(Name(0), "");
  EXPECT_EQ(e_.net.MessageSequence, 0);
  EXPECT_EQ(e_.net.OutsideSession, 1);
}

TEST_F(NetworkTest, LeavingWithoutASessionObjectSendsNothing) {
  ResetNetwork(e_);
  e_.net.OutsideSession = 0;  // even a state that says "in a session"
  LeaveNetSession(e_);
  EXPECT_EQ(e_.net.MessageSequence, 0);
  EXPECT_EQ(e_.net.Messages[0].type, 0);
  EXPECT_EQ(e_.net.OutsideSession, 0);
}

}  // namespace
