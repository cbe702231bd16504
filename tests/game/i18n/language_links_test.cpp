// The privacy policy and the store link in the player's language: a
// language's own address where the settings give one, else the one address.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/i18n/strings.h"
#include "engine/services/settings.h"
#include "game/data/CatsConfig.h"

namespace {

TEST(LanguageLinks, ALanguagesOwnAddressWhereTheSettingsGiveOne) {
  // Each test runs in a process of its own: the settings are read once, here.
  setenv("KNOTTY_PAWS_PRIVACY_POLICY_URL_EN", "https://example.org/en/privacy", 1);
  unsetenv("KNOTTY_PAWS_GOOGLE_PLAY_LINK_EN");
  const engine::Settings& s = engine::Settings::Default();
  const std::string policy = s.Get("privacy_policy_url", "KNOTTY_PAWS_PRIVACY_POLICY_URL");
  const std::string store = s.Get("google_play_link", "KNOTTY_PAWS_GOOGLE_PLAY_LINK");

  engine::Strings& table = engine::Strings::Instance();
  ASSERT_TRUE(table.SetLanguage("ru"));
  EXPECT_EQ(CatsConfig::App::PRIVACY_POLICY_URL(), policy);
  EXPECT_EQ(CatsConfig::App::GOOGLE_PLAY_LINK(), store);
  ASSERT_TRUE(table.SetLanguage("en"));
  EXPECT_EQ(CatsConfig::App::PRIVACY_POLICY_URL(), "https://example.org/en/privacy");
  EXPECT_EQ(CatsConfig::App::GOOGLE_PLAY_LINK(), store);  // none given: the one address
}

}  // namespace
