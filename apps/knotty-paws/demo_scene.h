#pragma once
// DEMO: a scene built in code that shows the front end at work (sprites,
// Russian text, a button, a draggable circle, a radial fill). It stands in
// until the first game screen lands; remove it then.
namespace engine {
class Runtime;
}

namespace knotty {

void BuildDemoScene(engine::Runtime& runtime);

}  // namespace knotty
