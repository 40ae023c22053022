/*
 * Fixes which site addresses CheckGameSite accepts and how the program starts with a refused
 * setting or with none. The table calls the check directly, while the other two tests start the
 * program through the fixture.
 */
#include <gtest/gtest.h>

#include "program_fixture.h"
#include "shell/game_site.h"

namespace rediv::testing {
namespace {

TEST(GameSite, AcceptsSchemeHostAndPortOnly) {
  // The ports bracket the valid range: 65535 passes, 0 and 65536 fail. Even a lone trailing slash
  // is refused.
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8000", true}, {"https://gra.example", true}, {"http://a-b.c.pl", true},
      {"http://host:65535", true},     {"http://host/", false},       {"http://host/path", false},
      {"ftp://host", false},           {"host", false},               {"http://", false},
      {"http://host:", false},         {"http://host:0", false},      {"http://host:65536", false},
      {"http://ho st", false},         {"http://user@host", false},   {"http://host?x", false},
      {"", false},                     {"HTTP://host", false},        {"http://host:80x", false},
  };
  for (const auto& [address, ok] : cases) EXPECT_EQ(CheckGameSite(address).has_value(), ok) << address;
}

TEST_F(ProgramTest, BadSiteSettingStopsTheProgramBeforeAnyWindow) {
  // The table accepts this host with a port, so the trailing slash alone causes the refusal.
  RunRefused("http://127.0.0.1:8000/");
  EXPECT_TRUE(desktop.CreationOrder().empty());
  ASSERT_EQ(desktop.fatal_messages.size(), 1u);
  EXPECT_NE(desktop.fatal_messages[0].find("REDIV_GAME_SITE"), std::string::npos);
}

TEST_F(ProgramTest, WithoutTheSettingTheBuiltInSiteIsUsed) {
  // Nothing checks the build setting when the program starts.
  EXPECT_TRUE(CheckGameSite(BuiltInGameSite()).has_value()) << "the built-in site \"" << BuiltInGameSite()
                                                             << "\" is not scheme, host and port";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  Run([&] { EXPECT_EQ(C("Edit1").text.rfind(BuiltInGameSite() + "/Game/Ranking/Character/", 0), 0u); }, nullptr);
}

}  // namespace
}  // namespace rediv::testing
