#pragma once
// The board's use of a cat's skeletal figure: play an animation on track 0,
// ask whether the figure has one, and hear when one completes.
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace CatFigure {

bool HasAnimation(engine::GameObject* figure, const std::string& name);
void Play(engine::GameObject* figure, const std::string& name, bool loop, float speed);
// Runs `listener` each time an animation of the figure completes.
void OnComplete(engine::GameObject* figure, std::function<void()> listener);

}  // namespace CatFigure
