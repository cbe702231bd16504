#pragma once
// A cat's skeletal figure as the board and the result screens use it: dress
// it in a coat, play an animation on track 0, ask whether the figure has one,
// and hear when one completes.
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace CatFigure {

// The coats a cat can wear: coat 1 is the drawn ginger cat, the others its
// recolourings (content/coats.json); coat N is also the look of cat kind N.
inline constexpr int kCoats = 5;

// The coat of a level's cat, from the level id and the cat's index alone, so a
// replay looks the same: each level deals the coats out in an order of its own,
// so the first kCoats cats of a board all differ.
int CoatOf(int levelId, int catIndex);

// The coat of a cat of kind `catKind`: its own, or the ginger coat for a kind
// that has none.
int CoatOfKind(int catKind);

// The figure asset of a coat: "figures/cat" for coat 1, "figures/cat-N" for the others.
std::string CoatFigurePath(int coat);

// Puts the figure in the coat, keeping the animation it plays.
void Dress(engine::GameObject* figure, int coat);

bool HasAnimation(engine::GameObject* figure, const std::string& name);
void Play(engine::GameObject* figure, const std::string& name, bool loop, float speed);
// Runs `listener` each time an animation of the figure completes.
void OnComplete(engine::GameObject* figure, std::function<void()> listener);

}  // namespace CatFigure
