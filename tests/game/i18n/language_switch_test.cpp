// The language switch on the shipped screens: a tap shows every text in the
// next language at once (the screen's own and the ones its code wrote), the
// choice is kept in the player's record, and a second tap comes back.
#include <gtest/gtest.h>

#include "engine/i18n/strings.h"
#include "engine/object/scene.h"
#include "engine/ui/text.h"
#include "game/core/PausePopupController.h"
#include "game/core/CoreGameController.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/i18n/GameLanguage.h"
#include "../map/screens_fixture.h"

namespace {

std::string TextAt(engine::GameObject* root, const char* path) {
  engine::GameObject* o = root ? root->Find(path) : nullptr;
  auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
  return t ? t->text : "<no text at " + std::string(path) + ">";
}

TEST(LanguageSwitch, InThePausePopupRedrawsTheRoundAndIsRemembered) {
  engine::Strings::Instance().SetLanguage("ru");  // as at start, also when the cases share a process
  test::Screens g;
  test::SetStanding(test::Standing().Stars(std::vector<int>(5, 3)).MaxLevel(6).ActiveLevel(6));
  CoreGameController* round = g.OpenRound(6, 6);
  g.runner->Advance(4);
  auto* popup = round->gameObject().GetComponentInChildren<PausePopupController>(true);
  ASSERT_NE(popup, nullptr);
  g.Tap(round->timerPauseButton->gameObject());
  ASSERT_TRUE(popup->IsShown());
  engine::GameObject* panel = popup->gameObject().Find("Panel");
  EXPECT_EQ(TextAt(panel, "Title"), "Пауза");
  EXPECT_EQ(TextAt(panel, "Buttons/Language/Label"), "Русский");
  EXPECT_EQ(round->levelNumberText->text, "Уровень 6");
  EXPECT_EQ(UserContainer::Instance().GetLanguage(), "");

  g.Tap(*panel->Find("Buttons/Language"));
  EXPECT_EQ(engine::Strings::Instance().language(), "en");
  EXPECT_EQ(TextAt(panel, "Title"), "Paused");
  EXPECT_EQ(TextAt(panel, "Play/Label"), "Resume");
  EXPECT_EQ(TextAt(panel, "Buttons/Language/Label"), "English");
  EXPECT_EQ(round->levelNumberText->text, "Level 6");  // written by the round's code, redrawn too
  EXPECT_EQ(UserContainer::Instance().GetLanguage(), "en");
  EXPECT_TRUE(popup->IsShown());  // the switch changes nothing else

  g.Tap(*panel->Find("Buttons/Language"));
  EXPECT_EQ(TextAt(panel, "Title"), "Пауза");
  EXPECT_EQ(round->levelNumberText->text, "Уровень 6");
  EXPECT_EQ(UserContainer::Instance().GetLanguage(), "ru");  // a choice once made stays a choice
}

TEST(LanguageSwitch, InTheLobbyRedrawsTheCityCards) {
  engine::Strings::Instance().SetLanguage("ru");
  test::Screens g;
  test::SetStanding(test::Standing().Stars(std::vector<int>(11, 3)).MaxLevel(12).FreeStars(1200));
  g.Open(Layer::Lobby);
  engine::GameObject* lobby = g.Layer("LobbyLayer");
  EXPECT_EQ(TextAt(lobby, "Hint"), "Листай, чтобы выбрать город");
  const int stars = UserCoreProgressContainer::Instance().GetStarsCount();
  ASSERT_GE(stars, 1000);
  ASSERT_LT(stars, 10000);
  EXPECT_EQ(TextAt(lobby, "Header/Stars/Count"), std::to_string(stars));  // four digits stay whole in Russian
  auto has = [&](const std::string& s) {
    for (auto* t : lobby->GetComponentsInChildren<engine::Text>(true))
      if (t->text == s) return true;
    return false;
  };
  EXPECT_TRUE(has("Кэттаун"));
  g.Tap(*lobby->Find("Header/Language"));
  EXPECT_EQ(TextAt(lobby, "Hint"), "Swipe to pick a city");
  EXPECT_TRUE(has("Cattown"));
  EXPECT_FALSE(has("Кэттаун"));
  EXPECT_TRUE(has("Your stars"));
  const std::string grouped = std::to_string(stars / 1000) + "," + std::to_string(stars % 1000 + 1000).substr(1);
  EXPECT_EQ(TextAt(lobby, "Header/Stars/Count"), grouped);  // the star total the English way
  EXPECT_TRUE(has(grouped + "")) << "the city card's total too";
}

TEST(GameLanguage, TheStoredChoiceThenTheRequestThenRussian) {
  struct Case {
    const char* requested;
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {{"", "", "ru"},     {"en", "", "en"},   {"de", "", "ru"},
                        {"ru", "en", "en"}, {"en", "ru", "ru"}, {"en", "xx", "en"}};
  for (const Case& c : cases) {
    GameLanguage::SetRequested(c.requested);
    EXPECT_EQ(GameLanguage::Resolve(c.stored), c.shown) << "requested " << c.requested << ", stored " << c.stored;
  }
}

}  // namespace
