/*
 * Plays one armed frame and compares the journal with the whole phase order, from pointer input
 * down to deferred destruction. A component and a recording renderer append a word to one shared
 * journal as each phase reaches them, but stay quiet until armed, so the warm-up frame adds no
 * phase entries. The second step then carries a press, a contact, two waiting routines and a
 * pending destroy, and the list must match entry for entry.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/runner.h"
#include "engine/ui/image.h"
#include "support/recorder.h"

using engine::GameObject;
using test::Journal;

namespace {

class Phases : public engine::Behaviour, public engine::IPointerDownHandler {
  ENGINE_COMPONENT(Phases)
 public:
  bool armed = false;
  void OnPointerDown(engine::PointerEventData&) override { Note("input"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnTriggerEnter2D(engine::Collider2D&) override { Note("contact"); }
  void Update() override { Note("Update"); }
  void AnimationUpdate(float) override { Note("animation"); }
  void LateUpdate() override { Note("LateUpdate"); }
  // Written without looking at armed. As the last entry expected, it shows that the removal waited
  // until the end-of-frame routine had resumed.
  void OnDestroy() override { Journal().push_back("destroyed"); }
  void Note(const char* s) {
    if (armed) Journal().push_back(s);
  }
  engine::Routine FixedWait() {
    co_await engine::FixedStep{};
    Note("fixed-step wait");
  }
  engine::Routine Waits() {
    co_await engine::NextFrame{};
    Note("routine");
    co_await engine::EndOfFrame{};
    Note("end of frame");
  }
};

struct RecordingRenderer : engine::Renderer {
  void Render(engine::Scene&) override {
    if (armed) Journal().push_back("render");
  }
  bool armed = false;
};

// One frame: input events → fixed steps (FixedUpdate, contacts, fixed-step
// waits) → Update → routines → animation → LateUpdate → render → end-of-frame
// waits → deferred destroys.
TEST(FrameOrder, PhasesRunInTheDocumentedOrder) {
  auto renderer = std::make_shared<RecordingRenderer>();
  engine::Runtime::Options opt;
  opt.renderer = renderer;
  engine::HeadlessRunner r(opt);

  GameObject& o = r.scene().CreateObject("O");
  o.AddComponent<engine::Image>();
  auto* p = o.AddComponent<Phases>();
  auto* c = o.AddComponent<engine::CircleCollider2D>();
  c->radius = 0;  // touches nothing until armed
  GameObject& other = r.scene().CreateObject("Other");
  // Both objects keep their default position, so this collider is taken out of pointer hits and
  // the press can go to O.
  other.AddComponent<engine::CircleCollider2D>()->raycastTarget = false;
  r.Step();

  // Arm everything for one frame that covers exactly one fixed step, with
  // routines already waiting for the fixed step and the next frame.
  Journal().clear();
  p->armed = true;
  // Both routines run up to their first wait inside these calls, so they are already parked when
  // the measured frame begins.
  p->StartCoroutine(p->FixedWait());
  p->StartCoroutine(p->Waits());
  renderer->armed = true;
  c->radius = 50;
  // Requested before the frame, yet the object must still pass through all its phases.
  r.scene().Destroy(&o);
  r.PointerDown(o.transform().position());
  r.Step(0.02);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"input", "FixedUpdate", "contact", "fixed-step wait", "Update", "routine", "animation",
                                                 "LateUpdate", "render", "end of frame", "destroyed"}));
}

}  // namespace
