/*
 * Finds the skeletal animation component on a game object and drives it on track 0. The calls that
 * take a figure look the component up afresh; with a null object or no such component they do
 * nothing, or answer false. Dress goes through Play to resume the animation that a change of coat
 * cuts off.
 */
#include "game/common/CatFigure.h"

#include <memory>
#include <numeric>
#include <vector>

#include "engine/anim/figure.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/splitmix.h"
#include "engine/object/game_object.h"

namespace CatFigure {

namespace {
engine::SkeletonAnimation* Skeleton(engine::GameObject* figure) {
  return figure ? figure->GetComponent<engine::SkeletonAnimation>() : nullptr;
}

// Holds a completion listener for as long as its figure lives.
struct Listener {
  std::function<void()> fn;
  void OnComplete(engine::TrackEntry&) { fn(); }
};
}  // namespace

int CoatOf(int levelId, int catIndex) {
  std::vector<int> order(kCoats);
  std::iota(order.begin(), order.end(), 1);
  // The level id alone seeds the shuffle, so the same level deals the same order on each call.
  engine::SplitMixRandom random{static_cast<std::uint64_t>(static_cast<std::uint32_t>(levelId)) * 0x2545F4914F6CDD1Dull};
  random.Shuffle(order);
  // Wraps the index into 0..4 even when negative: 6 gives 1, and -1 gives (-1 + 5) % 5 = 4.
  return order[static_cast<std::size_t>(((catIndex % kCoats) + kCoats) % kCoats)];
}

int CoatOfKind(int catKind) { return catKind >= 1 && catKind <= kCoats ? catKind : 1; }

std::string CoatFigurePath(int coat) { return coat <= 1 ? "figures/cat" : "figures/cat-" + std::to_string(coat); }

void Dress(engine::GameObject* figure, int coat) {
  auto* s = Skeleton(figure);
  if (!s) return;
  auto coated = engine::FigureData::Load(CoatFigurePath(coat));
  // Already in this coat: returning here keeps the running animation from starting over.
  if (s->figure == coated) return;
  // Changing the figure empties its tracks: the animation it was playing starts again in the new coat.
  auto current = s->GetCurrent(0);
  // Name, loop and speed are read before SetFigure, which empties the track they come from.
  const std::string playing = current ? current->animationName() : std::string();
  const bool loop = current && current->loop;
  const float speed = current ? current->timeScale : 1.0f;
  s->SetFigure(std::move(coated));
  if (!playing.empty()) Play(figure, playing, loop, speed);
}

bool HasAnimation(engine::GameObject* figure, const std::string& name) {
  auto* s = Skeleton(figure);
  return s && s->HasAnimation(name);
}

void Play(engine::GameObject* figure, const std::string& name, bool loop, float speed) {
  auto* s = Skeleton(figure);
  // An unknown name leaves the current animation running.
  if (!s || !s->HasAnimation(name)) return;
  if (auto entry = s->SetAnimation(0, name, loop)) entry->timeScale = speed;
}

void OnComplete(engine::GameObject* figure, std::function<void()> listener) {
  auto* s = Skeleton(figure);
  if (!s) return;
  auto holder = std::make_shared<Listener>(Listener{std::move(listener)});
  // The channel keeps the holder alive through the callable it stores.
  s->onComplete.Subscribe(holder.get(), holder.get(), [holder](engine::TrackEntry& e) { holder->OnComplete(e); });
}

}  // namespace CatFigure
