// The preparation page on the shipped scene: resource presses, the press that
// completes a cat, the empty form, the not-enough popup, the first-time
// tutorial, the cat's animations and the drag icon.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/runtime.h"
#include "engine/res/assets.h"
#include "game/app/ScreenManager.h"
#include "game/bot/BotContext.h"
#include "game/shelter/Shelter_CatPage.h"
#include "game/common/Events.h"
#include "shelter_fixture.h"
#include "support/layer_requests.h"

namespace {

using test::ShelterGame;
using test::States;

// How many times the log asked to show the screen layer `layer`.
int Shows(const std::vector<std::string>& log, int layer) {
  // The trailing space ends the number, so layer 1 does not also count lines such as "show 10
  // ...". Searching back from position 0 matches at the start of a line only.
  const std::string show = "show " + std::to_string(layer) + " ";
  int n = 0;
  for (const std::string& line : log) n += line.rfind(show, 0) == 0;
  return n;
}

// Only for objects that carry an Image: the component is used as soon as it is found.
float Alpha(engine::GameObject* o) { return o->GetComponent<engine::Image>()->color.a; }

// A cat that needs one food and one pill, the player holding two food and no pill.
struct FoodAndPill : ShelterGame {
  // Kept so that a test can ask the store, through cat_uniq_id, what the cat has been given.
  std::shared_ptr<CatModel> cat;
  // `given` holds the amounts already given, in the order of the kind's needs: {1, 0} is a cat
  // with its food and still without its pill, and an empty list is a cat given nothing yet.
  explicit FoodAndPill(std::vector<int> given = {}) {
    // The kind is set before the cat is made from it. Each pair is a resource id and the amount
    // needed: one of resource 1 (food) and one of resource 3 (pill).
    Kind(9, {{1, 1}, {3, 1}});
    cat = AddCat(9, given);
    // The amounts are food, hairbrush, pill. They are set before the page opens, so its first
    // frame already draws the badges from them.
    Hold(2, 0, 0);
    Open();
    // Cats are drawn before the empty slots, so slot 0 is the only cat's.
    OpenSlot(0);
    runner->Step();  // the page's first frame
  }
};

TEST(ShelterPage, AResourcePressSpendsOneUnitOnTheCatUntilTheNeedIsMet) {
  FoodAndPill g;
  ASSERT_EQ(g.State(), States::prepareCat);
  engine::GameObject* food = g.P("ResourcesPanel/Food");
  EXPECT_EQ(ShelterGame::TextOf(food->Find("CountBadge/CountText")), "2");
  EXPECT_EQ(ShelterGame::TextOf(g.P("ResourcesPanel/Pill/CountBadge/CountText")), "+") << "none held";
  EXPECT_FALSE(ShelterGame::Shown(g.P("ResourcesPanel/Hairbrush"))) << "a resource the kind does not need";
  EXPECT_FALSE(ShelterGame::Shown(g.P("ResourcesTooltip/Hairbrush")));
  EXPECT_EQ(ShelterGame::TextOf(g.P("ResourcesTooltip/Food/CountBg/Count")), "0/1");

  g.TapOn(food);
  // One press moves one unit: the player goes from 2 to 1 and the cat from 0 to 1, which is all
  // this kind needs.
  EXPECT_EQ(g.Held(1), 1);
  EXPECT_EQ(UserCatsContainer::Instance().GetCatRequirement(g.cat->cat_uniq_id, 1), 1);
  EXPECT_EQ(ShelterGame::TextOf(g.P("ResourcesTooltip/Food/CountBg/Count")), "1/1");
  EXPECT_TRUE(ShelterGame::Shown(g.P("ResourcesTooltip/Food/Checkmark")));
  // A met need dims its button and the icon in it to half, while the badge goes on showing what
  // the player still holds.
  EXPECT_FLOAT_EQ(Alpha(food), 0.5f);
  EXPECT_FLOAT_EQ(Alpha(food->Find("Icon")), 0.5f);
  EXPECT_EQ(ShelterGame::TextOf(food->Find("CountBadge/CountText")), "1");

  // A need already met takes nothing more.
  g.TapOn(food);
  EXPECT_EQ(g.Held(1), 1);
  EXPECT_EQ(UserCatsContainer::Instance().GetCatRequirement(g.cat->cat_uniq_id, 1), 1);
  // The event counts presses and not units: the second tap spent nothing, yet two were sent.
  EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_RESOURCE_1_USED), 2);

  // None left: the popup, and nothing changes.
  g.TapOn(g.P("ResourcesPanel/Pill"));
  EXPECT_TRUE(ShelterGame::Shown(g.S("PrepareCat/NotEnoughPopup")));
  EXPECT_TRUE(ShelterGame::Shown(g.S("PrepareCat/PopupOverlay")));
  EXPECT_EQ(ShelterGame::TextOf(g.S("PrepareCat/NotEnoughPopup/Text")), "Закончились\nлекарства?");
  // This compares pointers, so the popup has to show the very sprite object that Load returns for
  // this path.
  EXPECT_EQ(g.S("PrepareCat/NotEnoughPopup/Icon")->GetComponent<engine::Image>()->sprite,
            engine::Resources::Load<engine::Sprite>("Sprites/Requirements/Atlas_Requirements_id-3"));
  EXPECT_EQ(g.Held(3), 0);
  EXPECT_EQ(UserCatsContainer::Instance().GetCatRequirement(g.cat->cat_uniq_id, 3), 0);
  EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_POPUP_NOT_ENOUGH_LOAD), 1);
  g.TapPath("PrepareCat/NotEnoughPopup/CloseButton");
  EXPECT_FALSE(ShelterGame::Shown(g.S("PrepareCat/NotEnoughPopup")));
  EXPECT_FALSE(ShelterGame::Shown(g.S("PrepareCat/PopupOverlay")));
}

TEST(ShelterPage, NotEnoughTextsByResource) {
  // Id 7 is none of the three resources of the page and gets the same text as food.
  const std::pair<int, const char*> cases[] = {
      {3, "Закончились\nлекарства?"}, {2, "Закончились\nрасчески?"}, {1, "Закончилась\nеда?"}, {7, "Закончилась\nеда?"}};
  ShelterGame g;
  g.AddCat(1);
  g.Open();
  g.OpenSlot(0);
  for (auto [id, text] : cases) {
    // The popup is not closed between the calls, so each call has to replace the text the one
    // before it left.
    Shelter_CatScreen::Instance->ShowNotEnoughResourcePopup(id);
    EXPECT_EQ(ShelterGame::TextOf(g.S("PrepareCat/NotEnoughPopup/Text")), text) << id;
  }
}

TEST(ShelterPage, ThePressThatMeetsTheLastNeedOffersTheFindHomeButton) {
  // The food is already met, which leaves the pill as the one press that completes the cat.
  FoodAndPill g({1, 0});
  // The fixture opened the page with no pill held. Without this one, the press below would bring
  // up the not-enough popup instead of meeting the need.
  ShelterGame::Hold(0, 0, 1);
  g.runner->Step();
  EXPECT_TRUE(ShelterGame::Shown(g.P("ResourcesPanel")));
  EXPECT_FALSE(ShelterGame::Shown(g.P("FindButtonWrapper")));
  g.TapOn(g.P("ResourcesPanel/Pill"));
  EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_CAT_READY), 1);
  EXPECT_FALSE(ShelterGame::Shown(g.P("ResourcesPanel")));
  EXPECT_FALSE(ShelterGame::Shown(g.P("ResourcesTooltip")));
  EXPECT_TRUE(ShelterGame::Shown(g.P("FindButtonWrapper")));
  EXPECT_TRUE(ShelterGame::Shown(g.P("FindHomeTooltip")));

  // The page of a ready cat made again offers the giveaway again, but the cat
  // was made ready once: one "haven_cat_ready".
  g.TapPath("PrepareCat/BackButton");
  EXPECT_EQ(g.State(), States::catsList);
  EXPECT_TRUE(ShelterGame::Shown(g.Slots()[0]->Find("FindHomeButton")));
  g.OpenSlot(0);
  g.runner->Step();
  EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_CAT_READY), 1);
  EXPECT_TRUE(ShelterGame::Shown(g.P("FindButtonWrapper")));
}

TEST(ShelterPage, AnEmptySlotOpensTheEmptyForm) {
  ShelterGame g;
  g.Open();
  // With no cats in the store every slot drawn is an empty one, so index 3 opens a placeholder's
  // page.
  g.OpenSlot(3);
  g.runner->Step();
  for (const char* shown : {"Silhouette", "PlayTooltip", "PlayButtonWrapper"}) EXPECT_TRUE(ShelterGame::Shown(g.P(shown))) << shown;
  for (const char* hidden : {"CatWrapper/Cat", "ResourcesPanel", "ResourcesTooltip", "FindButtonWrapper", "FindHomeTooltip"})
    EXPECT_FALSE(ShelterGame::Shown(g.P(hidden))) << hidden;
  // Its play button starts the highest level and the placeholders go.
  g.TapOn(g.P("PlayButtonWrapper/PlayButton"));
  EXPECT_TRUE(g.Layer("CoreGameLayer")->activeSelf());
  // No real cat was added, so an empty store means that every placeholder left. The list's own
  // play button differs: it keeps them on the way into a round.
  EXPECT_TRUE(UserCatsContainer::Instance().GetCatsData().empty());
}

TEST(ShelterPage, TheNotEnoughPopupsPlayButtonActsOncePerPressHoweverOftenItWasShown) {
  FoodAndPill g;
  test::LayerRequests layers;
  // Shown three times and closed twice, the popup is still up for the play press. If each showing
  // added one more handler to the button, that single press would act three times.
  for (int i = 0; i < 3; ++i) {
    g.TapOn(g.P("ResourcesPanel/Pill"));
    if (i < 2) g.TapPath("PrepareCat/NotEnoughPopup/CloseButton");
  }
  g.TapPath("PrepareCat/NotEnoughPopup/PlayButton");
  EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_POPUP_NOT_ENOUGH_PLAY), 1);
  // Requests are counted as well as the layer that ends up active, because a repeated request
  // would still end on the map and go unnoticed.
  EXPECT_EQ(Shows(layers.Take(), LayerIndex(Layer::Map)), 1);
  EXPECT_TRUE(g.Layer("MapLayer")->activeSelf());
  EXPECT_FALSE(g.Layer("ShelterLayer")->activeSelf());
}

// The back key closes the not-enough popup, as its close button does, and
// leaves the page under it as it was.
TEST(ShelterPage, TheBackKeyClosesTheNotEnoughPopup) {
  FoodAndPill g;
  g.TapOn(g.P("ResourcesPanel/Pill"));
  ASSERT_TRUE(ShelterGame::Shown(g.S("PrepareCat/NotEnoughPopup")));
  g.PressKey(engine::Key::Escape);
  EXPECT_FALSE(ShelterGame::Shown(g.S("PrepareCat/NotEnoughPopup")));
  EXPECT_EQ(g.State(), States::prepareCat) << "only the popup closed";
  EXPECT_TRUE(g.Layer("ShelterLayer")->activeSelf());
}

TEST(ShelterPage, TheTutorialGuidesTheFirstThreePressesThenEnds) {
  // The second argument leaves the tutorial not done; together with a waiting cat this makes the
  // shelter open on the tutorial list.
  ShelterGame g(9, false);
  g.AddCat(1);  // one food, one hairbrush, one pill
  // Two of each is more than the cat needs, so no press of the tutorial can run into the
  // not-enough popup.
  ShelterGame::Hold(2, 2, 2);
  g.Open();
  ASSERT_EQ(g.State(), States::catsListTutorial);
  g.runner->Advance(0.3);
  g.TapPath("CatsListTutorial/Cat");
  ASSERT_EQ(g.State(), States::prepareCat);
  g.runner->Step();
  EXPECT_TRUE(ShelterGame::Shown(g.S("PrepareCat/TutorialShadow")));
  EXPECT_FALSE(ShelterGame::Shown(g.S("PrepareCat/BackButton")));
  EXPECT_EQ(test::Sent(Events::GROUP_TUTORIALS, Events::TUTORIALS_HAVEN_PREPARE_TUTORIAL_LOADED), 1);
  // The shadow's arrow (drawn in its picture, 720 units wide like the screen)
  // points at the bowl the hint asks for, not at a neighbour.
  {
    std::ifstream svg(engine::AssetsRoot() + "/Resources/Sprites/Shelter/tutorial_shadow.svg");
    std::stringstream text;
    text << svg.rdbuf();
    std::smatch arrow;
    // The match keeps iterators into the text it searched, so the text needs a named string that
    // outlives it.
    const std::string picture = text.str();
    // The shaft is a vertical stroke from y 905 to 975, so the captured number, the x it starts
    // at, is where the arrow points. A picture drawn again with other coordinates needs this
    // pattern changed too.
    ASSERT_TRUE(std::regex_search(picture, arrow, std::regex("M(\\d+) 905V975"))) << "the arrow's shaft";
    // Brings the button's centre from screen pixels to the picture's 720 units: on a screen 1080
    // wide, a centre at 180 becomes 120.
    const float food = BotContext::CentreOf(*g.P("ResourcesPanel/Food")).x * 720 / engine::Screen::width();
    EXPECT_NEAR(std::stof(arrow[1].str()), food, 2.0f);
  }

  const char* presses[] = {"Food", "Hairbrush", "Pill"};
  // Entry i is the hint shown after press i and asks for the next resource, so three presses need
  // only two texts.
  const char* cloud[] = {"Расчеши\nменя", "Вылечи\nменя"};
  // The first press removes the shadow for good and the cloud takes over. The third press meets
  // the last need, hides the cloud and ends the tutorial.
  for (int i = 0; i < 3; ++i) {
    g.TapOn(g.P(std::string("ResourcesPanel/") + presses[i]));
    EXPECT_FALSE(ShelterGame::Shown(g.S("PrepareCat/TutorialShadow"))) << i;
    EXPECT_EQ(ShelterGame::Shown(g.S("PrepareCat/TutorialCloud")), i < 2) << i;
    if (i < 2) {
      EXPECT_EQ(ShelterGame::TextOf(g.S("PrepareCat/TutorialCloud")), cloud[i]);
    }
    EXPECT_EQ(UserContainer::Instance().IsTutorialActive(), i < 2) << i;
  }
  EXPECT_TRUE(ShelterGame::Shown(g.P("FindButtonWrapper")));
}

TEST(ShelterPage, TheCatPlaysTheAnimationOfEachResourceThenARandomIdle) {
  ShelterGame g;
  g.AddCat(1);
  ShelterGame::Hold(1, 1, 1);
  g.Open();
  g.OpenSlot(0);
  g.runner->Step();
  auto* figure = g.P("CatWrapper/Cat")->GetComponent<engine::SkeletonAnimation>();
  auto* anim = g.P("CatWrapper/Cat")->GetComponent<Shelter_CatPageAnimationController>();
  EXPECT_EQ(figure->CurrentAnimationName(), anim->firstIdleAnimationName);
  // The names are read from the controller itself, so the test checks which animation a resource
  // starts, whatever that animation is called.
  const std::pair<const char*, const std::string*> cases[] = {
      {"Food", &anim->eatAnimationName}, {"Hairbrush", &anim->hairbrushAnimationName}, {"Pill", &anim->tabsAnimationName}};
  // No time is advanced between the presses, so each one has to replace an animation that is still
  // playing.
  for (auto [button, animation] : cases) {
    g.TapOn(g.P(std::string("ResourcesPanel/") + button));
    EXPECT_EQ(figure->CurrentAnimationName(), *animation) << button;
    EXPECT_TRUE(ShelterGame::Shown(g.P("CatWrapper/Cat/CatGlow")));
  }
  // The whole length of the pill's animation, the last one started, has to pass before the cat
  // falls back to an idle.
  g.runner->Advance(figure->GetCurrent(0)->duration());
  // The idle is picked at random, so either of the two is right.
  const std::string now = figure->CurrentAnimationName();
  EXPECT_TRUE(now == anim->firstIdleAnimationName || now == anim->secondIdleAnimationName) << now;
  EXPECT_FALSE(ShelterGame::Shown(g.P("CatWrapper/Cat/CatGlow"))) << "the glow hides once played";
  // A tap on the cat is its fun animation.
  g.TapOn(g.P("CatWrapper/Cat"));
  EXPECT_EQ(figure->CurrentAnimationName(), anim->funAnimationName);
  EXPECT_EQ(figure->figure, engine::FigureData::Load("figures/shelter_cat-1"));
}

TEST(ShelterPage, DraggingAResourceMovesItsIconAndSpendsNothing) {
  FoodAndPill g;
  engine::GameObject* food = g.P("ResourcesPanel/Food");
  engine::GameObject* icon = food->Find("DragIcon");
  const engine::Vec2 from = BotContext::CentreOf(*food), to = from + engine::Vec2{-120, 300};
  g.runner->PointerDown(from);
  g.runner->Step();
  // The pointer travels in four equal moves with a frame after each, so the drag is handled as it
  // would be under a finger: the first move covers (-30, 75) of the (-120, 300).
  for (int i = 1; i <= 4; ++i) {
    g.runner->PointerMove(engine::Vec2::Lerp(from, to, i / 4.0f));
    g.runner->Step();
  }
  ASSERT_TRUE(ShelterGame::Shown(icon));
  // The raise is given in canvas units and scaled to the screen, where y grows upwards, so the
  // icon rides above the finger and is not hidden by it.
  const float raise = Shelter_ResourceDragHandler::ICON_RAISE * g.scene().canvasScale();
  EXPECT_NEAR(icon->transform().position().x, to.x, 0.01);
  EXPECT_NEAR(icon->transform().position().y, to.y + raise, 0.01);
  g.runner->PointerUp(to);
  g.runner->Step();
  EXPECT_FALSE(ShelterGame::Shown(icon));
  // Back at its place in the button, so the next drag does not start from where this one ended.
  EXPECT_EQ(icon->transform().anchoredPosition, (engine::Vec2{0, 0}));
  // Both units are still held: although the pointer went down on the food button, the drag did not
  // count as a press.
  EXPECT_EQ(g.Held(1), 2);
}

}  // namespace
