#include "game/core/CatFigure.h"

#include <memory>

#include "engine/anim/skeleton_animation.h"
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

bool HasAnimation(engine::GameObject* figure, const std::string& name) {
  auto* s = Skeleton(figure);
  return s && s->HasAnimation(name);
}

void Play(engine::GameObject* figure, const std::string& name, bool loop, float speed) {
  auto* s = Skeleton(figure);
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
