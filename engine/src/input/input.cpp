/*
 * Collects raw pointer, scroll and key events in queue_ and turns them into handler calls on scene
 * objects. ProcessFrame drains the queue in order; Raycast finds the object under a point, and
 * NearestHandler climbs from it to a parent that can take the event. A press lives in pointers_
 * from Down to Up, carrying its press target, drag target and click eligibility between events.
 * The per-frame mouse and key results are valid until the next ProcessFrame.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/object/scene.h"
#include "engine/render/draw_list.h"
#include "engine/runtime.h"

namespace engine {

// Without a current Runtime, each thread gets its own fallback instance.
Input& Input::Get() {
  if (Runtime* r = Runtime::Current()) return r->input();
  thread_local Input fallback;
  return fallback;
}

void Input::QueueDown(int id, Vec2 p, PointerKind kind) { queue_.push_back({Raw::Down, id, p, {}, kind, Key::Other, false}); }
// Moves and releases are queued with a fixed Touch kind; the kind that counts is the one Down
// stored for the pointer.
void Input::QueueMove(int id, Vec2 p) { queue_.push_back({Raw::Move, id, p, {}, PointerKind::Touch, Key::Other, false}); }
void Input::QueueUp(int id, Vec2 p) { queue_.push_back({Raw::Up, id, p, {}, PointerKind::Touch, Key::Other, false}); }
void Input::QueueScroll(Vec2 p, Vec2 d) { queue_.push_back({Raw::Scroll, -1, p, d, PointerKind::Mouse, Key::Other, false}); }
void Input::QueueKey(Key k, bool down) { queue_.push_back({Raw::KeyEvent, 0, {}, {}, PointerKind::Touch, k, down}); }

// Takes the pointer events out in order and leaves scrolls and keys queued, in their own order,
// for ProcessFrame.
std::vector<Input::QueuedPointer> Input::TakeQueuedPointers() {
  std::vector<QueuedPointer> taken;
  std::deque<Raw> rest;
  for (const Raw& r : queue_) {
    if (r.type == Raw::Down || r.type == Raw::Move || r.type == Raw::Up)
      taken.push_back({r.type == Raw::Down ? QueuedPointer::Down : r.type == Raw::Move ? QueuedPointer::Move : QueuedPointer::Up,
                       r.id, r.pos});
    else
      rest.push_back(r);
  }
  queue_.swap(rest);
  return taken;
}

int Input::touchCount() const {
  return static_cast<int>(std::count_if(pointers_.begin(), pointers_.end(),
                                        [](auto& p) { return p.second.kind == PointerKind::Touch; }));
}

// Reports a mouse pointer still held. A press and release drained in one frame leave this false
// while both per-frame flags are true.
bool Input::GetMouseButton(int button) const {
  if (button != 0) return false;
  return std::any_of(pointers_.begin(), pointers_.end(), [](auto& p) { return p.second.kind == PointerKind::Mouse; });
}
bool Input::GetMouseButtonDown(int button) const { return button == 0 && mouseDownThisFrame_; }
bool Input::GetMouseButtonUp(int button) const { return button == 0 && mouseUpThisFrame_; }
bool Input::GetKeyDown(Key key) const { return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end(); }

namespace {

// The nearest active object from `start` up with an active, enabled
// behaviour implementing I, and the first such behaviour's interface.
template <class I>
struct Handler {
  I* handler = nullptr;
  GameObject* object = nullptr;
};

template <class I>
Handler<I> NearestHandler(GameObject* start) {
  for (GameObject* o = start; o; o = o->parent()) {
    // An inactive object is passed over, but the climb goes on to its parents.
    if (!o->activeInHierarchy()) continue;
    I* found = nullptr;
    o->ForEachComponent<I>([&](I* h, Component& c) {
      // The walk over components continues after a match, so this keeps the first one.
      if (found) return;
      Behaviour* b = c.AsBehaviour();
      if (b && b->isActiveAndEnabled()) found = h;
    });
    if (found) return {found, o};
  }
  return {};
}

}  // namespace

template <class I>
I* FindHandler(GameObject* start) {
  return NearestHandler<I>(start).handler;
}

GameObject* Input::Raycast(Scene& scene, Vec2 p) {
  // The frame's draw list: every event of a frame shares one walk of the tree.
  const std::vector<DrawItem>& items = scene.drawList();
  // Goes backwards because later items are drawn on top. An item that fails its clip or has no
  // target accepting the point lets the search continue beneath it.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->blocksRaycasts) continue;
    if (it->clipped && !it->clip.Contains(p)) continue;
    GameObject* o = it->object;
    bool hit = false;
    o->ForEachComponent<IRaycastTarget>([&](IRaycastTarget* t, Component&) { hit = hit || t->IsRaycastHit(p); });
    if (hit) return o;
  }
  return nullptr;
}

void Input::ProcessFrame(Scene& scene) {
  mouseDownThisFrame_ = mouseUpThisFrame_ = false;
  keysDown_.clear();
  while (!queue_.empty()) {
    // Copied and popped before dispatch, so a handler may queue more events; those are handled in
    // this same loop.
    Raw r = queue_.front();
    queue_.pop_front();
    switch (r.type) {
      case Raw::Down: Down(scene, r); break;
      case Raw::Move: Move(scene, r); break;
      case Raw::Up: Up(scene, r); break;
      case Raw::Scroll: Scroll(scene, r); break;
      case Raw::KeyEvent:
        if (r.keyDown) keysDown_.push_back(r.key);
        break;
    }
  }
}

void Input::Down(Scene& scene, const Raw& r) {
  // A second press with an id still held first releases the old one at its last position, so its
  // target gets its release.
  if (pointers_.count(r.id)) Up(scene, Raw{Raw::Up, r.id, pointers_[r.id].position, {}, r.kind, Key::Other, false});
  PointerEventData& e = pointers_[r.id];
  e = PointerEventData{};
  e.pointerId = r.id;
  e.kind = r.kind;
  e.position = e.pressPosition = r.pos;
  if (r.kind == PointerKind::Mouse) {
    mouseDownThisFrame_ = true;
    mousePosition_ = r.pos;
  }
  GameObject* hit = Raycast(scene, r.pos);
  e.hit = hit;
  e.eligibleForClick = true;
  // The press goes to the nearest down handler, or failing that the nearest click handler, so an
  // object that only handles clicks can still be clicked.
  const auto down = NearestHandler<IPointerDownHandler>(hit);
  GameObject* press = down.object;
  if (!press) press = NearestHandler<IPointerClickHandler>(hit).object;
  e.pointerPress = press;
  e.pointerDrag = NearestHandler<IDragHandler>(hit).object;
  Ref<GameObject> drag = e.pointerDrag;
  if (down.handler) down.handler->OnPointerDown(pointers_[r.id]);
  // Looked up again because OnPointerDown may have changed pointers_; the drag target was kept in
  // a local for the same reason.
  if (auto it = pointers_.find(r.id); it != pointers_.end() && drag)
    if (auto* h = FindHandler<IInitializePotentialDragHandler>(drag.get())) h->OnInitializePotentialDrag(it->second);
}

void Input::Move(Scene& scene, const Raw& r) {
  auto it = pointers_.find(r.id);
  if (it == pointers_.end()) {
    // With no press under way, a negative id is treated as the mouse hovering; other moves are
    // dropped.
    if (r.id < 0 || r.kind == PointerKind::Mouse) mousePosition_ = r.pos;
    return;
  }
  PointerEventData& e = it->second;
  // Must come before position is overwritten, as it measures the step from the previous event.
  e.delta = r.pos - e.position;
  e.position = r.pos;
  if (e.kind == PointerKind::Mouse) mousePosition_ = r.pos;
  e.hit = Raycast(scene, r.pos);
  GameObject* drag = e.pointerDrag.get();
  if (!drag) return;
  // The distance is taken from the press point, not the last move, so slow drags count too.
  // Starting a drag rules out a click; without a drag target, a long move can still end in one.
  if (!e.dragging && Vec2::Distance(e.pressPosition, r.pos) >= kDragThreshold) {
    e.dragging = true;
    e.eligibleForClick = false;
    if (auto* h = FindHandler<IBeginDragHandler>(drag)) h->OnBeginDrag(e);
  }
  // OnBeginDrag may have removed the pointer, so the old iterator is not reused. The move that
  // starts a drag also delivers its first OnDrag.
  it = pointers_.find(r.id);
  if (it == pointers_.end()) return;
  if (it->second.dragging)
    if (GameObject* d = it->second.pointerDrag.get())
      if (auto* h = FindHandler<IDragHandler>(d)) h->OnDrag(it->second);
}

void Input::Up(Scene& scene, const Raw& r) {
  auto it = pointers_.find(r.id);
  if (it == pointers_.end()) return;
  // Copied and erased before any handler runs, so handlers already see the pointer as released.
  // They are called in the order up, click, end of drag.
  PointerEventData e = it->second;
  pointers_.erase(it);
  e.delta = r.pos - e.position;
  e.position = r.pos;
  if (e.kind == PointerKind::Mouse) {
    mouseUpThisFrame_ = true;
    mousePosition_ = r.pos;
  }
  GameObject* hit = Raycast(scene, r.pos);
  e.hit = hit;
  if (GameObject* press = e.pointerPress.get())
    if (auto* h = FindHandler<IPointerUpHandler>(press)) h->OnPointerUp(e);
  if (e.eligibleForClick) {
    GameObject* press = e.pointerPress.get();
    // A click needs the release over the object the press went to.
    const auto click = NearestHandler<IPointerClickHandler>(hit);
    // Both ends must resolve to the same object. If a child's down handler took the press and only
    // its parent handles clicks, no click is sent.
    if (press && click.object == press) click.handler->OnPointerClick(e);
  }
  if (e.dragging)
    if (GameObject* d = e.pointerDrag.get())
      if (auto* h = FindHandler<IEndDragHandler>(d)) h->OnEndDrag(e);
}

void Input::Scroll(Scene& scene, const Raw& r) {
  // A temporary event outside pointers_, so scrolling does not disturb a held press. With nothing
  // hit, the handler search returns null.
  PointerEventData e;
  e.pointerId = -1;
  e.kind = PointerKind::Mouse;
  e.position = r.pos;
  e.scrollDelta = r.delta;
  e.hit = Raycast(scene, r.pos);
  if (auto* h = FindHandler<IScrollHandler>(e.hit.get())) h->OnScroll(e);
}

// The template's body is in this source file, so other files link against these instantiations;
// using a further interface there needs a line here.
template IPointerDownHandler* FindHandler<IPointerDownHandler>(GameObject*);
template IPointerUpHandler* FindHandler<IPointerUpHandler>(GameObject*);
template IPointerClickHandler* FindHandler<IPointerClickHandler>(GameObject*);
template IDragHandler* FindHandler<IDragHandler>(GameObject*);
template IBeginDragHandler* FindHandler<IBeginDragHandler>(GameObject*);
template IEndDragHandler* FindHandler<IEndDragHandler>(GameObject*);
template IScrollHandler* FindHandler<IScrollHandler>(GameObject*);

}  // namespace engine
