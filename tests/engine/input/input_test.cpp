/*
 * Feeds scripted presses, moves and releases to a headless runner and checks which objects hear
 * them, in which order. Pointer calls on the runner wait in the input queue until a Step applies
 * them, while Tap needs no further Step before its result is read. Handlers and button listeners
 * write to one shared journal, so the tests clear it after the first Step and before each
 * scenario. The last tests skip the journal and ask the input for its state, or take the queue's
 * contents directly.
 */
#include <gtest/gtest.h>

#include "support/ui_box.h"

#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "support/recorder.h"

using engine::GameObject;
using engine::HeadlessRunner;
using engine::PointerEventData;
using engine::Vec2;
using test::Journal;

namespace {

// Takes clicks as well as drags, so one object can show that a drag suppresses the click. Drag
// entries carry the x position cut to whole pixels, which tells the moves apart in the journal.
class Draggable : public engine::Behaviour,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IPointerClickHandler,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler {
  ENGINE_COMPONENT(Draggable)
 public:
  void OnPointerDown(PointerEventData&) override { Journal().push_back("down"); }
  void OnPointerUp(PointerEventData&) override { Journal().push_back("up"); }
  void OnPointerClick(PointerEventData&) override { Journal().push_back("click"); }
  void OnBeginDrag(PointerEventData&) override { Journal().push_back("begin"); }
  void OnDrag(PointerEventData& e) override { Journal().push_back("drag " + std::to_string(int(e.position.x))); }
  void OnEndDrag(PointerEventData&) override { Journal().push_back("end"); }
};

using test::Box;

TEST(PointerRouting, DragBeginsAtTenPixelsAndUpComesBeforeEndDrag) {
  HeadlessRunner r;
  Box(r, "D", {300, 300}).AddComponent<Draggable>();
  r.Step();
  Journal().clear();
  r.PointerDown({300, 300});
  r.PointerMove({309, 300});  // 9 px: no drag yet
  r.PointerMove({310, 300});  // 10 px: the drag begins
  r.PointerMove({320, 300});
  r.PointerUp({320, 300});
  r.Step();
  // The move to 310 gives both "begin" and the first "drag", while the one to 309 leaves no entry.
  // All five events are applied in a single frame, yet the moves are not merged: 310 and 320 are
  // each heard.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"down", "begin", "drag 310", "drag 320", "up", "end"}));
}

TEST(PointerRouting, TapClicksAndDragCancelsTheClick) {
  HeadlessRunner r;
  Box(r, "D", {300, 300}).AddComponent<Draggable>();
  r.Step();
  Journal().clear();
  r.Tap({305, 295});
  EXPECT_EQ(Journal(), (std::vector<std::string>{"down", "up", "click"}));
  Journal().clear();
  // The 40 px path is well past the drag threshold. Only clicks are counted afterwards, so the
  // number of drag entries does not matter here.
  r.Drag({300, 300}, {300, 340}, 2);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "click"), 0);
  // Released away from the object without dragging: no click either.
  Journal().clear();
  r.PointerDown({300, 300});
  r.Step();
  // The release is queued with no move before it, so no drag can begin. It still goes to the
  // object that was pressed, which hears "up" but no click.
  r.runtime().input().QueueUp(0, {600, 600});
  r.Step();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"down", "up"}));
}

TEST(PointerRouting, TopmostTargetWinsAndEventsBubbleToTheHandler) {
  HeadlessRunner r;
  GameObject& under = Box(r, "Under", {300, 300});
  under.AddComponent<engine::Button>()->onClick.AddListener([] { Journal().push_back("under clicked"); });
  GameObject& holder = Box(r, "Holder", {300, 300});
  auto* button = holder.AddComponent<engine::Button>();
  button->onClick.AddListener([] { Journal().push_back("holder clicked"); });
  // Face has no handler of its own, so a hit on it is passed up to the button on Holder.
  Box(r, "Face", {50, 50}, &holder);  // a child graphic of the later sibling
  r.Step();
  Journal().clear();
  r.Tap({300, 300});
  EXPECT_EQ(Journal(), (std::vector<std::string>{"holder clicked"}));

  // Not interactable: nothing; a group that does not block lets it through.
  Journal().clear();
  // A disabled button still takes the hit: the tap does not fall through to Under.
  button->interactable = false;
  r.Tap({300, 300});
  EXPECT_TRUE(Journal().empty());
  // The group covers Holder and its children; if Face still blocked, the tap would not reach
  // Under.
  holder.AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
  r.Tap({300, 300});
  EXPECT_EQ(Journal(), (std::vector<std::string>{"under clicked"}));
}

TEST(PointerRouting, SortingOverrideIsHitAboveLaterSiblings) {
  HeadlessRunner r;
  GameObject& raised = Box(r, "Raised", {300, 300});
  // Later is created second and would otherwise cover Raised at the same spot. Overriding the
  // sorting is enough, with no order set.
  raised.AddComponent<engine::Canvas>()->overrideSorting = true;
  Box(r, "Later", {300, 300});
  r.Step();
  EXPECT_EQ(engine::Input::Raycast(r.scene(), {300, 300}), &raised);
  EXPECT_EQ(engine::Input::Raycast(r.scene(), {10, 10}), nullptr);
}

TEST(InputState, TouchesAndMouseButtonDownThisFrame) {
  HeadlessRunner r;
  auto& in = r.runtime().input();
  r.PointerDown({10, 10}, 3);
  r.Step();
  EXPECT_EQ(in.touchCount(), 1);
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  r.PointerUp({10, 10}, 3);
  // The touch ends and the mouse press begins in the same frame. The mouse is not counted as a
  // touch, just as the touch above did not count as a mouse button.
  r.PointerDown({20, 20}, -1, engine::PointerKind::Mouse);
  r.Step();
  EXPECT_EQ(in.touchCount(), 0);
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButton(0));
  // With no new event, the button stays held, but its "down" lasted only for the frame of the
  // press.
  r.Step();
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButton(0));
}

}  // namespace

// The browser's front end plays the game's own pointer events back as touches:
// it takes them out in order and leaves keys and scrolls to the frame.
TEST(InputQueue, QueuedPointersAreTakenInOrderAndTheRestStays) {
  HeadlessRunner runner;
  engine::Input& input = runner.runtime().input();
  input.QueueDown(7, {10, 20});
  // The key sits between the pointer events, so taking those has to pick them out around it and
  // keep their order.
  input.QueueKey(engine::Key::Escape, true);
  input.QueueMove(7, {30, 40});
  input.QueueUp(7, {50, 60});
  const auto taken = input.TakeQueuedPointers();
  // The size is asserted because the lines below index the list.
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].type, engine::Input::QueuedPointer::Down);
  EXPECT_EQ(taken[1].type, engine::Input::QueuedPointer::Move);
  EXPECT_EQ(taken[2].type, engine::Input::QueuedPointer::Up);
  EXPECT_EQ(taken[2].pointerId, 7);
  EXPECT_EQ(taken[2].position, (Vec2{50, 60}));
  EXPECT_TRUE(input.TakeQueuedPointers().empty());
  runner.Step();
  EXPECT_TRUE(input.GetKeyDown(engine::Key::Escape));  // the key was still applied
  EXPECT_FALSE(input.AnyPointerHeld());                 // the taken down never was
}
