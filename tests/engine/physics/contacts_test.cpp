#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/object/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runner.h"

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Collider2D;
using engine::GameObject;
using engine::HeadlessRunner;
using engine::Ref;
using engine::Vec2;
using Log = std::vector<std::string>;

namespace engine {
void PrintTo(const ContactPair& p, std::ostream* os) { *os << "(" << p.a << "," << p.b << ")"; }
}  // namespace engine

namespace {

Log& Journal() {
  static Log j;
  return j;
}

// Writes "Self+Other" on enter, "Self=Other" on stay, "Self-Other" on exit,
// then runs the optional hook for that event.
class Probe : public engine::Behaviour {
  ENGINE_COMPONENT(Probe)
 public:
  bool logStay = true;
  std::function<void(Collider2D&)> onEnter, onExit;
  void OnTriggerEnter2D(Collider2D& other) override {
    Note('+', other);
    if (onEnter) onEnter(other);
  }
  void OnTriggerStay2D(Collider2D& other) override {
    if (logStay) Note('=', other);
  }
  void OnTriggerExit2D(Collider2D& other) override {
    Note('-', other);
    if (onExit) onExit(other);
  }
  void Note(char kind, Collider2D& other) { Journal().push_back(name() + kind + other.name()); }
};

// A 720 × 1280 screen, so design units are pixels.
struct Board {
  HeadlessRunner r;
  engine::Scene& scene() { return r.scene(); }
  engine::Physics2D& physics() { return r.runtime().physics(); }

  GameObject& Circle(const std::string& name, Vec2 at, float radius, GameObject* parent = nullptr) {
    GameObject& o = scene().CreateObject(name, parent);
    o.AddComponent<Probe>();
    o.AddComponent<CircleCollider2D>()->radius = radius;
    o.transform().SetPosition(at);
    return o;
  }
  GameObject& Box(const std::string& name, Vec2 at, Vec2 size, float degrees, GameObject* parent = nullptr) {
    GameObject& o = scene().CreateObject(name, parent);
    o.AddComponent<Probe>();
    o.AddComponent<BoxCollider2D>()->size = size;
    o.transform().localRotation = degrees;
    o.transform().SetPosition(at);
    return o;
  }
  // One frame holding exactly one fixed step; returns what the probes heard.
  Log FixedStep() {
    Journal().clear();
    r.Step(engine::Runtime::kFixedDelta);
    return Journal();
  }
};

TEST(Contacts, EnterOnceThenStayEveryStepThenExitOnBothObjects) {
  Board b;
  GameObject& a = b.Circle("A", {100, 100}, 50);
  GameObject& o = b.Circle("B", {300, 100}, 50);
  EXPECT_EQ(b.FixedStep(), Log{});

  // Moves and shape changes count from the next step, not at once.
  o.transform().SetPosition({180, 100});
  EXPECT_EQ(b.physics().ContactCount(), 0u);
  EXPECT_EQ(b.FixedStep(), (Log{"A+B", "B+A"}));
  EXPECT_EQ(b.FixedStep(), (Log{"A=B", "B=A"}));
  EXPECT_EQ(b.FixedStep(), (Log{"A=B", "B=A"}));

  // A radius of 0 touches nothing, even at the same centre.
  auto* ca = a.GetComponent<CircleCollider2D>();
  ca->radius = 0;
  EXPECT_EQ(b.FixedStep(), (Log{"A-B", "B-A"}));
  o.transform().SetPosition({100, 100});
  EXPECT_EQ(b.FixedStep(), Log{});
  ca->radius = 1;
  EXPECT_EQ(b.FixedStep(), (Log{"A+B", "B+A"}));

  o.transform().SetPosition({300, 100});
  EXPECT_EQ(b.FixedStep(), (Log{"A-B", "B-A"}));
  EXPECT_EQ(b.FixedStep(), Log{});

  // A frame without a fixed step sends nothing.
  o.transform().SetPosition({100, 100});
  Journal().clear();
  b.r.Step(0.005);
  EXPECT_EQ(Journal(), Log{});
}

// Exits first, then enters, then stays; each kind in collider-id order, and
// the lower id's object first. The ended pair (B,C) and the new pair (A,C)
// come before the lasting pair (A,B) although it sorts first.
TEST(Contacts, EventsComeExitsFirstThenEntersThenStaysInIdOrder) {
  Board b;
  GameObject& a = b.Circle("A", {100, 100}, 50);
  GameObject& o = b.Circle("B", {180, 100}, 50);
  GameObject& c = b.Circle("C", {260, 100}, 50);
  EXPECT_EQ(b.FixedStep(), (Log{"A+B", "B+A", "B+C", "C+B"}));
  c.transform().SetPosition({100, 190});  // touches A, leaves B
  EXPECT_EQ(b.FixedStep(), (Log{"B-C", "C-B", "A+C", "C+A", "A=B", "B=A"}));
  auto id = [](GameObject& g) { return g.GetComponent<Collider2D>()->id(); };
  EXPECT_EQ(b.physics().contacts(), (std::vector<engine::ContactPair>{{id(a), id(o)}, {id(a), id(c)}}));
}

TEST(Contacts, LeavingEndsContactsWithExitOnBothSides) {
  struct Case {
    const char* how;
    std::function<void(Board&, GameObject&)> leave;
    std::function<void(GameObject&)> back;  // null: gone for good
    Log heard;  // from leaving to the end of the next frame
  };
  const Case cases[] = {
      {"hidden", [](Board&, GameObject& o) { o.SetActive(false); }, [](GameObject& o) { o.SetActive(true); },
       {"A-B", "B-A"}},
      {"collider disabled", [](Board&, GameObject& o) { o.GetComponent<Collider2D>()->SetEnabled(false); },
       [](GameObject& o) { o.GetComponent<Collider2D>()->SetEnabled(true); }, {"A-B", "B-A"}},
      // Destroying waits for the end of the frame: the frame's step still sees it.
      {"destroyed", [](Board& b, GameObject& o) { b.scene().Destroy(&o); }, nullptr, {"A=B", "B=A", "A-B", "B-A"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.how);
    Board b;
    b.Circle("A", {100, 100}, 50);
    GameObject& o = b.Circle("B", {150, 100}, 50);
    EXPECT_EQ(b.FixedStep(), (Log{"A+B", "B+A"}));
    Journal().clear();
    k.leave(b, o);
    Log heard = Journal();
    for (auto& e : b.FixedStep()) heard.push_back(e);
    EXPECT_EQ(heard, k.heard);
    EXPECT_EQ(b.physics().ContactCount(), 0u);
    EXPECT_EQ(b.FixedStep(), Log{});
    if (!k.back) {
      EXPECT_EQ(b.physics().ColliderCount(), 1u);
      continue;
    }
    k.back(o);
    EXPECT_EQ(b.FixedStep(), (Log{"A+B", "B+A"}));
  }
}

// What a handler does to other objects: hide them, destroy them at once, or
// destroy them at the end of the frame.
using Action = std::function<void(Board&, GameObject&)>;
struct Act {
  const char* how;
  Action act;
};
const Act kHide{"hide", [](Board&, GameObject& o) { o.SetActive(false); }};
const Act kDestroyNow{"destroy now", [](Board& b, GameObject& o) { b.scene().DestroyImmediate(&o); }};
const Act kDestroyLater{"destroy at end of frame", [](Board& b, GameObject& o) { b.scene().Destroy(&o); }};

// Runs the action on `target` once, from a probe hook.
std::function<void(Collider2D&)> Once(Board& b, GameObject& target, const Action& act) {
  Ref<GameObject> t(&target);
  return [&b, t, act, done = false](Collider2D&) mutable {
    if (done || !t) return;
    done = true;
    act(b, *t);
  };
}

// A, B and C all touch. The enter handler of A for B takes C away: C's
// enters, not yet sent, are dropped with no exit for a contact nobody heard of.
TEST(Contacts, EnterHandlerTakingAwayAShapeDropsItsPendingEnters) {
  const std::pair<Act, Log> cases[] = {
      {kHide, {"A+B", "B+A"}},
      {kDestroyNow, {"A+B", "B+A"}},
      {kDestroyLater, {"A+B", "B+A", "A+C", "C+A", "B+C", "C+B", "A-C", "C-A", "B-C", "C-B"}},
  };
  for (const auto& [act, expected] : cases) {
    SCOPED_TRACE(act.how);
    Board b;
    GameObject& a = b.Circle("A", {100, 100}, 50);
    b.Circle("B", {150, 100}, 50);
    GameObject& c = b.Circle("C", {125, 140}, 50);
    a.GetComponent<Probe>()->onEnter = Once(b, c, act.act);
    EXPECT_EQ(b.FixedStep(), expected);
    EXPECT_EQ(b.FixedStep(), (Log{"A=B", "B=A"}));
    EXPECT_EQ(b.physics().ContactCount(), 1u);
  }
}

// When A leaves, the exit handler of B takes C away while A's exit with C is
// still owed: C's exits, A's included, are all sent while C is still there.
TEST(Contacts, ExitHandlerTakingAwayAShapeStillSendsItsOwedExits) {
  for (const Act& act : {kHide, kDestroyNow}) {
    SCOPED_TRACE(act.how);
    Board b;
    GameObject& a = b.Circle("A", {100, 100}, 50);
    GameObject& o = b.Circle("B", {150, 100}, 50);
    GameObject& c = b.Circle("C", {125, 140}, 50);
    b.FixedStep();
    o.GetComponent<Probe>()->onExit = Once(b, c, act.act);
    Journal().clear();
    a.SetActive(false);
    EXPECT_EQ(Journal(), (Log{"A-B", "B-A", "A-C", "C-A", "B-C", "C-B"}));
    EXPECT_EQ(b.physics().ContactCount(), 0u);
    EXPECT_EQ(b.FixedStep(), Log{});
  }
  // The same within a step: A moves away from B and C, which do not touch
  // each other; B's exit handler takes C away before A's exit with C is sent.
  for (const Act& act : {kHide, kDestroyNow}) {
    SCOPED_TRACE(std::string("in a step: ") + act.how);
    Board b;
    GameObject& a = b.Circle("A", {100, 100}, 50);
    GameObject& o = b.Circle("B", {150, 100}, 30);
    b.Circle("C", {50, 100}, 30);
    b.FixedStep();
    o.GetComponent<Probe>()->onExit = Once(b, *b.scene().root().Find("C"), act.act);
    a.transform().SetPosition({100, 600});
    EXPECT_EQ(b.FixedStep(), (Log{"A-B", "B-A", "A-C", "C-A"}));
    EXPECT_EQ(b.FixedStep(), Log{});
  }
}

// A rope-like box 400 × 10 turned 45°, and a circle or another box placed in
// the rope's own frame. Most cases lie well inside the rope's bounding box,
// where only the exact oriented test tells them apart.
TEST(Contacts, TurnedBoxesAreTestedExactly) {
  struct Case {
    const char* what;
    Vec2 local;           // in the rope's frame (x along it, y across)
    float boxDegrees;     // < 0: a circle of radius 20; else a 200 × 10 box turned this much from the rope
    bool touches;
  };
  const Case cases[] = {
      {"circle beside the middle", {0, 5 + 21}, -1, false},
      {"circle on the side", {0, 5 + 19}, -1, true},
      {"circle just off the corner", {200 + 15, 5 + 15}, -1, false},
      {"circle on the corner", {200 + 14, 5 + 14}, -1, true},
      {"circle past the end", {200 + 21, 0}, -1, false},
      {"circle on the end", {200 + 19, 0}, -1, true},
      {"parallel box just clear", {0, 10.5f}, 0, false},
      {"parallel box overlapping", {0, 9.5f}, 0, true},
      {"crossing box", {100, 0}, 90, true},
      {"crossing box past the end", {306, 0}, 90, false},
  };
  const Vec2 centre{360, 640};
  const float turn = 45;
  const float rad = turn * engine::kDeg2Rad;
  const Vec2 along{std::cos(rad), std::sin(rad)}, across{-std::sin(rad), std::cos(rad)};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Board b;
    b.Box("Rope", centre, {400, 10}, turn);
    const Vec2 at = centre + along * k.local.x + across * k.local.y;
    if (k.boxDegrees < 0)
      b.Circle("Other", at, 20);
    else
      b.Box("Other", at, {200, 10}, turn + k.boxDegrees);
    b.FixedStep();
    EXPECT_EQ(b.physics().ContactCount(), k.touches ? 1u : 0u);
  }
}

// Shapes scale with the world transform: a circle's radius with the larger
// axis, a box per axis (its corners are transformed).
TEST(Contacts, ShapesFollowTheWorldScale) {
  struct Case {
    const char* what;
    Vec2 parentScale;
    bool circle;      // else a 100 × 10 box
    Vec2 otherAt;     // a circle of radius 20, relative to the shape's centre
    bool touches;
  };
  const Case cases[] = {
      {"circle unscaled", {1, 1}, true, {110, 0}, false},
      {"circle doubled", {2, 2}, true, {110, 0}, true},
      {"circle doubled, out of reach", {2, 2}, true, {121, 0}, false},
      {"circle stretched on y uses the larger axis", {1, 3}, true, {160, 0}, true},
      {"box unscaled", {1, 1}, false, {115, 0}, false},
      {"box stretched on x", {2, 1}, false, {115, 0}, true},
      {"box stretched on x keeps its thickness", {2, 1}, false, {0, 26}, false},
      {"box mirrored and doubled", {-2, 2}, false, {115, 0}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Board b;
    GameObject& parent = b.scene().CreateObject("Parent");
    parent.transform().SetPosition({360, 640});
    parent.transform().localScale = k.parentScale;
    if (k.circle)
      b.Circle("Shape", {360, 640}, 50, &parent);
    else
      b.Box("Shape", {360, 640}, {100, 10}, 0, &parent);
    b.Circle("Other", Vec2{360, 640} + k.otherAt, 20);
    b.FixedStep();
    EXPECT_EQ(b.physics().ContactCount(), k.touches ? 1u : 0u);
  }
}

// A collider with stays off hears enter and exit only; its partner still
// hears its stays. With many colliders (the incremental step) a lasting
// contact between two still shapes is kept without a test, and one of them
// moving away ends it.
TEST(Contacts, StaysGoOnlyToTheSidesThatHearThemAtAnyCount) {
  for (int crowd : {0, 100}) {
    SCOPED_TRACE(crowd);
    Board b;
    for (int i = 0; i < crowd; ++i) b.Circle("Far" + std::to_string(i), {1000.0f + 30 * i, 2000}, 5);
    GameObject& a = b.Circle("A", {100, 100}, 50);
    b.Circle("B", {180, 100}, 50);
    a.GetComponent<CircleCollider2D>()->stayEvents = false;
    EXPECT_EQ(b.FixedStep(), (Log{"A+B", "B+A"}));
    EXPECT_EQ(b.FixedStep(), (Log{"B=A"}));
    EXPECT_EQ(b.FixedStep(), (Log{"B=A"}));
    a.transform().SetPosition({400, 400});
    EXPECT_EQ(b.FixedStep(), (Log{"A-B", "B-A"}));
  }
}

// The tree finds exactly the pairs every-pair testing finds, on a seeded field
// of 500 circles and turned boxes, through rounds of small and large moves,
// size changes, hiding and showing.
TEST(Contacts, TreeGivesTheSameContactsAsAllPairs) {
  Board b;
  ASSERT_GT(500u, engine::Physics2D::kTreeThreshold);
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> x(0, 720), y(0, 1280), unit(0, 1);
  std::vector<GameObject*> shapes;
  for (int i = 0; i < 500; ++i) {
    const std::string name = "S" + std::to_string(i);
    if (i % 3 == 0)
      shapes.push_back(&b.Circle(name, {x(rng), y(rng)}, 5 + 25 * unit(rng)));
    else
      shapes.push_back(&b.Box(name, {x(rng), y(rng)}, {20 + 180 * unit(rng), 4 + 12 * unit(rng)}, 360 * unit(rng)));
    shapes.back()->GetComponent<Probe>()->logStay = false;
  }
  std::vector<engine::ContactPair> reference, tree;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    b.FixedStep();
    b.physics().FindOverlaps(engine::Physics2D::BroadPhase::AllPairs, reference);
    b.physics().FindOverlaps(engine::Physics2D::BroadPhase::Tree, tree);
    EXPECT_GT(reference.size(), 100u);
    EXPECT_EQ(b.physics().contacts(), reference);
    EXPECT_EQ(tree, reference);
    for (GameObject* s : shapes) {
      const float roll = unit(rng);
      auto& t = s->transform();
      if (roll < 0.3f) {
        t.SetPosition(t.position() + Vec2{unit(rng) - 0.5f, unit(rng) - 0.5f} * 0.6f);  // within the tree's margin
      } else if (roll < 0.6f) {
        t.SetPosition(t.position() + Vec2{unit(rng) - 0.5f, unit(rng) - 0.5f} * 40);
      } else if (roll < 0.7f) {
        t.SetPosition({x(rng), y(rng)});
      } else if (roll < 0.75f) {
        t.localRotation += 90 * unit(rng);
      } else if (roll < 0.8f) {
        if (auto* c = s->GetComponent<CircleCollider2D>()) c->radius = round % 2 ? 0 : 40 * unit(rng);
        if (auto* c = s->GetComponent<BoxCollider2D>()) c->size = {250 * unit(rng), 12};
      } else if (roll < 0.85f) {
        s->SetActive(!s->activeSelf());
      }
    }
  }
}

}  // namespace

namespace {

// A look between steps (FindOverlaps) at a collider that then goes back where
// the last step saw it leaves the next step testing its real shape.
TEST(Contacts, ALookBetweenStepsLeavesTheNextStepExact) {
  for (auto mode : {engine::Physics2D::BroadPhase::AllPairs, engine::Physics2D::BroadPhase::Tree}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Board b;
    b.physics().SetBroadPhase(mode);
    b.Circle("A", {100, 100}, 50);
    GameObject& o = b.Circle("B", {300, 100}, 50);
    GameObject& c = b.Circle("C", {700, 1200}, 50);
    EXPECT_EQ(b.FixedStep(), Log{});
    std::vector<engine::ContactPair> seen;

    o.transform().SetPosition({180, 100});
    b.physics().FindOverlaps(mode, seen);
    EXPECT_EQ(seen.size(), 1u);
    o.transform().SetPosition({300, 100});
    EXPECT_EQ(b.FixedStep(), Log{}) << "B is back apart from A";

    o.transform().SetPosition({500, 100});
    b.physics().FindOverlaps(mode, seen);
    o.transform().SetPosition({300, 100});
    c.transform().SetPosition({500, 100});
    EXPECT_EQ(b.FixedStep(), Log{}) << "C meets where B was looked at, not B";

    o.transform().SetPosition({180, 100});
    EXPECT_EQ(b.FixedStep(), (Log{"A+B", "B+A"}));
  }
}

}  // namespace

namespace {

// The one-pair test the board uses answers as the step does, for every pair
// of a seeded field of circles, turned boxes and empty shapes, near and far.
TEST(Contacts, ShapesOverlapAgreesWithTheStepOnEveryPair) {
  Board b;
  std::mt19937 rng(20240612);
  std::uniform_real_distribution<float> x(0, 720), y(0, 1280), unit(0, 1);
  std::vector<Collider2D*> shapes;
  for (int i = 0; i < 150; ++i) {
    const std::string name = "S" + std::to_string(i);
    GameObject& o = i % 3 == 0 ? b.Circle(name, {x(rng), y(rng)}, i % 15 == 0 ? 0 : 5 + 45 * unit(rng))
                               : b.Box(name, {x(rng), y(rng)}, {20 + 180 * unit(rng), i % 20 == 1 ? 0 : 4 + 40 * unit(rng)},
                                       360 * unit(rng));
    o.GetComponent<Probe>()->logStay = false;
    shapes.push_back(o.GetComponent<Collider2D>());
  }
  std::vector<engine::ContactPair> reference;
  b.physics().FindOverlaps(engine::Physics2D::BroadPhase::AllPairs, reference);
  ASSERT_GT(reference.size(), 50u);
  std::vector<engine::ContactPair> pairs;
  for (std::size_t i = 0; i < shapes.size(); ++i)
    for (std::size_t j = i + 1; j < shapes.size(); ++j)
      if (engine::ShapesOverlap(shapes[i]->WorldShape(), shapes[j]->WorldShape()))
        pairs.push_back({std::min(shapes[i]->id(), shapes[j]->id()), std::max(shapes[i]->id(), shapes[j]->id())});
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(pairs, reference);
}

}  // namespace
