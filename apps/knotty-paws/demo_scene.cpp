// DEMO scene, to be removed when the first game screen lands.
#include "demo_scene.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/input/pointer.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace knotty {

namespace {

using engine::Vec2;

// Follows the pointer while dragged, keeping the point where it was grabbed.
class DemoDraggable : public engine::Behaviour, public engine::IBeginDragHandler, public engine::IDragHandler {
  ENGINE_COMPONENT(DemoDraggable)
 public:
  // Stores the offset from the pointer to the object at the press. With the object at (100, 100)
  // and the press at (110, 95) it is (-10, 5), and a pointer at (210, 195) then puts the object at
  // (200, 200), without a jump at the start.
  void OnBeginDrag(engine::PointerEventData& e) override { grab_ = transform().position() - e.pressPosition; }
  // Works from the offset and the current pointer, not from steps between events, so skipped
  // events leave no drift.
  void OnDrag(engine::PointerEventData& e) override { transform().SetPosition(e.position + grab_); }

 private:
  Vec2 grab_;
};

// Turns slowly and fills its ring over and over: rotation and radial fill at work.
class DemoSpinner : public engine::Behaviour {
  ENGINE_COMPONENT(DemoSpinner)
 public:
  void Update() override {
    // The spinner needs an Image on its own object; BuildDemoScene adds one to the ring before
    // this component.
    auto* img = GetComponent<engine::Image>();
    const double t = engine::Time::time();
    // The fraction of t / 3 runs from 0 up to 1 every three seconds: at t = 7.5 it is 2.5 - 2 =
    // 0.5, half a ring.
    img->SetFillAmount(static_cast<float>(t / 3.0 - static_cast<int>(t / 3.0)));
    // Taken from the absolute time, so the speed does not depend on the frame rate: it falls by 20
    // a second, to -150 at t = 7.5.
    transform().localRotation = static_cast<float>(-t * 20.0);
  }
};

// `folder` must end in a slash because the name is appended directly. `body` goes into the markup
// unescaped, so it has to be valid SVG drawn in a box of `size` with its origin at the top left.
std::shared_ptr<engine::Sprite> SvgSprite(const std::string& folder, const std::string& name, Vec2 size,
                                          const std::string& body) {
  std::filesystem::create_directories(folder);
  const std::string file = folder + name + ".svg";
  // Truncating rewrites the picture at each start, so a change to the drawing code shows on the
  // next run.
  std::ofstream out(file, std::ios::trunc);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size.x << "\" height=\"" << size.y
      << "\" viewBox=\"0 0 " << size.x << ' ' << size.y << "\">" << body << "</svg>\n";
  return std::make_shared<engine::Sprite>("Demo/" + name, file, size, true);
}

engine::GameObject& Place(engine::Scene& scene, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
                          engine::GameObject* parent = nullptr) {
  engine::GameObject& o = scene.CreateObject(name, parent);
  // Both anchors sit at one point, so sizeDelta carries the size itself. The background and the
  // button's label instead spread their anchors from 0 to 1 and leave sizeDelta at zero to fill
  // their parent.
  o.transform().anchorMin = o.transform().anchorMax = anchor;
  o.transform().anchoredPosition = pos;
  o.transform().sizeDelta = size;
  return o;
}

}  // namespace

void BuildDemoScene(engine::Runtime& runtime) {
  engine::Scene& scene = runtime.scene();
  const std::string folder = runtime.services().app->persistentDataPath() + "demo/";

  engine::GameObject& bg = scene.CreateObject("Background");
  bg.transform().anchorMin = {0, 0};
  bg.transform().anchorMax = {1, 1};
  bg.transform().sizeDelta = {0, 0};
  auto* bgImage = bg.AddComponent<engine::Image>();
  bgImage->sprite = SvgSprite(folder, "background", {720, 1280},
                              "<defs><linearGradient id=\"g\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\">"
                              "<stop offset=\"0\" stop-color=\"#7fc8f8\"/><stop offset=\"1\" stop-color=\"#f9e2ae\"/>"
                              "</linearGradient></defs><rect width=\"720\" height=\"1280\" fill=\"url(#g)\"/>");
  // The full-screen picture stays out of pointer hits, as does the ring, so that neither catches
  // presses meant for the ball or the button.
  bgImage->raycastTarget = false;

  engine::GameObject& title = Place(scene, "Title", {0.5f, 1}, {0, -180}, {640, 160});
  auto* titleText = title.AddComponent<engine::Text>();
  titleText->text = "Распутай котят!";
  titleText->fontSize = 56;
  titleText->bold = true;
  titleText->color = engine::Color::White();
  auto* outline = title.AddComponent<engine::Outline>();
  outline->effectColor = {0.2f, 0.25f, 0.45f, 0.9f};
  outline->effectDistance = {2, -2};

  engine::GameObject& hint = Place(scene, "Hint", {0.5f, 1}, {0, -300}, {600, 100});
  auto* hintText = hint.AddComponent<engine::Text>();
  hintText->text = "Перетащи клубок и нажми на кнопку.\n<size=24>Демо-сцена</size>";
  hintText->fontSize = 30;
  hintText->color = engine::Color::Rgb255(40, 50, 80);

  // The ring shares the ball's anchor and position. At 260 against 160 it shows 50 units around
  // the ball until the ball is dragged away.
  engine::GameObject& ring = Place(scene, "Ring", {0.5f, 0.5f}, {0, 80}, {260, 260});
  auto* ringImage = ring.AddComponent<engine::Image>();
  ringImage->imageType = engine::Image::Type::Filled;
  ringImage->fillMethod = engine::Image::FillMethod::Radial360;
  ringImage->color = engine::Color::Rgb255(255, 255, 255, 0.6f);
  ringImage->raycastTarget = false;
  ring.AddComponent<DemoSpinner>();

  engine::GameObject& ball = Place(scene, "Ball", {0.5f, 0.5f}, {0, 80}, {160, 160});
  ball.AddComponent<engine::Image>()->sprite =
      SvgSprite(folder, "ball", {160, 160},
                "<circle cx=\"80\" cy=\"80\" r=\"76\" fill=\"#e76f51\" stroke=\"#7a2e1f\" stroke-width=\"6\"/>"
                "<path d=\"M20 60 Q80 120 140 60 M20 100 Q80 40 140 100\" stroke=\"#7a2e1f\" stroke-width=\"5\" "
                "fill=\"none\"/>");
  ball.AddComponent<DemoDraggable>();

  engine::GameObject& button = Place(scene, "Button", {0.5f, 0}, {0, 220}, {420, 120});
  button.AddComponent<engine::Image>()->sprite =
      SvgSprite(folder, "button", {420, 120},
                "<rect x=\"4\" y=\"4\" width=\"412\" height=\"112\" rx=\"56\" fill=\"#2a9d8f\" stroke=\"#1d6f65\" "
                "stroke-width=\"6\"/>");
  auto* click = button.AddComponent<engine::Button>();
  // The label is a child of the button, so it is laid out within the button's area and moves with
  // it.
  engine::GameObject& label = button.AddChild("Label");
  label.transform().anchorMin = {0, 0};
  label.transform().anchorMax = {1, 1};
  label.transform().sizeDelta = {0, 0};
  auto* labelText = label.AddComponent<engine::Text>();
  labelText->text = "Нажми меня";
  labelText->fontSize = 40;
  labelText->bold = true;

  // The counter is shared because it must outlive this function: the listener holds it, and copies
  // of the listener would count together.
  auto clicks = std::make_shared<int>(0);
  // titleText is captured as a plain pointer, so the title must live as long as the button can be
  // clicked. Both belong to the same scene.
  click->onClick.AddListener([titleText, clicks] {
    ++*clicks;
    // Odd clicks show the second text and even clicks bring the first back, so it must match the
    // title set above.
    titleText->text = *clicks % 2 ? "Котята свободны!" : "Распутай котят!";
  });
}

}  // namespace knotty
