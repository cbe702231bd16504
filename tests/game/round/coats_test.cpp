// The cats' coats on the shipped levels: each cat of a board wears the coat its level
// and place give it, the same on every replay, and every coat is worn somewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/anim/figure.h"
#include "engine/anim/skeleton_animation.h"
#include "game/common/CatFigure.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game_fixture.h"

namespace {

std::shared_ptr<const engine::FigureData> FigureOf(engine::GameObject* dot, const char* child) {
  engine::GameObject* o = dot ? dot->Find(child) : nullptr;
  auto* s = o ? o->GetComponent<engine::SkeletonAnimation>() : nullptr;
  return s ? s->figure : nullptr;
}

// The figures a round of `level`, opened in a game of its own, has put on its cats, in cat order.
std::vector<std::shared_ptr<const engine::FigureData>> BoardFigures(int level) {
  test::Game g;
  CoreGameController* round = g.OpenRound(level);
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), level);
  g.runner->Step();
  std::vector<std::shared_ptr<const engine::FigureData>> out;
  for (const auto& dot : round->board()->catDots()) {
    out.push_back(FigureOf(dot.get(), "SpineCat"));
    EXPECT_EQ(FigureOf(dot.get(), "SpineCatFree"), out.back()) << "carried in the same coat";
  }
  return out;
}

TEST(CatCoats, EachCatWearsItsCoatOnEveryReplay) {
  for (int level : {30, 90, 148}) {
    SCOPED_TRACE("level " + std::to_string(level));
    auto first = BoardFigures(level);
    ASSERT_FALSE(first.empty());
    std::set<const engine::FigureData*> distinct;
    for (std::size_t i = 0; i < first.size(); ++i) {
      ASSERT_TRUE(first[i]);
      EXPECT_EQ(first[i], engine::FigureData::Load(CatFigure::CoatFigurePath(CatFigure::CoatOf(level, static_cast<int>(i)))))
          << "cat " << i << " wears " << first[i]->sprite()->path();
      if (i < static_cast<std::size_t>(CatFigure::kCoats)) distinct.insert(first[i].get());
    }
    EXPECT_EQ(distinct.size(), std::min(first.size(), static_cast<std::size_t>(CatFigure::kCoats)))
        << "the first cats all differ";
    // A replay in a later game: the same coats on the same cats.
    EXPECT_EQ(BoardFigures(level), first);
  }
}

// Every coat's figure draws its own sprites for every pose of the drawn cat.
TEST(CatCoats, EveryCoatHasEveryPose) {
  auto drawn = engine::FigureData::Load(CatFigure::CoatFigurePath(1));
  ASSERT_TRUE(drawn);
  std::set<std::string> sprites;
  for (int coat = 1; coat <= CatFigure::kCoats; ++coat) {
    SCOPED_TRACE("coat " + std::to_string(coat));
    auto f = engine::FigureData::Load(CatFigure::CoatFigurePath(coat));
    ASSERT_TRUE(f && f->sprite());
    ASSERT_EQ(f->animations().size(), drawn->animations().size());
    for (const auto& [name, a] : drawn->animations()) {
      const engine::FigureAnimation* mine = f->FindAnimation(name);
      ASSERT_TRUE(mine && mine->sprite) << name;
      EXPECT_EQ(mine->duration, a.duration);
      EXPECT_EQ(mine->motion, a.motion);
      EXPECT_EQ(mine->amplitude, a.amplitude);
      EXPECT_TRUE(sprites.insert(mine->sprite->path()).second) << mine->sprite->path() << " is shared";
    }
  }
}

// Over the shipped levels every coat is worn, in a fair share, and the levels deal them
// in many different orders (not one fixed cycle).
TEST(CatCoats, AllCoatsAppearAcrossTheShippedLevels) {
  test::Game g;
  std::map<int, int> worn;
  std::set<std::vector<int>> orders;
  int cats = 0;
  for (int level = 1;; ++level) {
    auto record = ConfigLevelsContainer::Instance().GetLevelConfigById(level);
    if (!record) break;
    std::vector<int> order;
    for (std::size_t i = 0; i < record->base_cats_spheres_models.size(); ++i) {
      const int coat = CatFigure::CoatOf(level, static_cast<int>(i));
      ASSERT_GE(coat, 1);
      ASSERT_LE(coat, CatFigure::kCoats);
      ++worn[coat];
      ++cats;
      if (i < static_cast<std::size_t>(CatFigure::kCoats)) order.push_back(coat);
    }
    orders.insert(order);
  }
  ASSERT_GE(cats, 150);
  ASSERT_EQ(worn.size(), static_cast<std::size_t>(CatFigure::kCoats));
  for (const auto& [coat, n] : worn) EXPECT_GE(n * CatFigure::kCoats * 2, cats) << "coat " << coat << " is rare";
  EXPECT_GE(orders.size(), 30u);
}

}  // namespace
