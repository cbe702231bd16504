// The player's language across launches: asked for at start it shows the
// game in it and stores nothing; chosen on the switch it is stored in the
// player's settings file and wins over what the next start asks for.
#include <gtest/gtest.h>

#include "engine/i18n/strings.h"
#include "engine/object/scene.h"
#include "engine/ui/text.h"
#include "game/data/UserModels.h"
#include "game/i18n/GameLanguage.h"
#include "launch.h"

namespace {

std::string TextAt(engine::GameObject* o) {
  auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
  return t ? t->text : "<no text>";
}

TEST(Languages, AskedForItShowsChosenItIsStoredAndWins) {
  const test::DataFolder folder("languages");
  {
    GameLanguage::SetRequested("en");  // as --lang en or an English locale
    test::Launch first(folder);
    GameLanguage::ApplyRequested(first.r.scene());
    first.StartBot(1);
    EXPECT_EQ(first.FinishBot(240), 0);
    EXPECT_EQ(TextAt(first.Layer("PolicyLayer")->Find("Panel/Hi")),
              "Hi there!\nThe kittens are all tangled\nup and need your help.");
  }
  const std::string user = folder.Read("user_data");
  EXPECT_EQ(user.find("language"), std::string::npos) << "only the switch stores a language: " << user;

  {
    GameLanguage::SetRequested("");  // no locale
    test::Launch second(folder);
    GameLanguage::ApplyRequested(second.r.scene());
    second.Start();
    ASSERT_TRUE(second.WaitFor("CoreGameLayer"));
    EXPECT_EQ(engine::Strings::Instance().language(), "ru");
    GameLanguage::Choose(second.r.scene(), "en");
    second.r.runtime().NotifyQuit();
  }
  auto stored = folder.Record<UserModel>("user_data");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->language, "en");
  EXPECT_EQ(folder.Read("user_data"), user.substr(0, user.size() - 1) + R"(,"language":"en"})");

  {
    GameLanguage::SetRequested("ru");
    test::Launch third(folder);
    GameLanguage::ApplyRequested(third.r.scene());
    third.Start();
    ASSERT_TRUE(third.WaitFor("CoreGameLayer"));
    EXPECT_EQ(engine::Strings::Instance().language(), "en") << "the player's choice wins over the request";
    EXPECT_EQ(TextAt(third.Layer("CoreGameLayer")->Find("BoostersPanel/Tooltip/Text")),
              "Drag the scissors\nonto a rope");
  }
}

}  // namespace
