/*
 * Checks the object model through a HeadlessRunner: finding objects, waking and sleeping
 * behaviours, copying templates, destroying, layout and messages by name. Recorder behaviours and
 * the step classes write to the shared Journal, which tests clear before the part they compare.
 * Some effects come at once and others wait for r.Step() or r.Advance(), and much of what is
 * tested is that difference, such as Start after a step or a Ref that turns null at the end of the
 * frame.
 */
#include <gtest/gtest.h>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "support/recorder.h"

using engine::GameObject;
using engine::HeadlessRunner;
using engine::Ref;
using engine::Vec2;
using test::Journal;
using test::Recorder;

namespace {

// A behaviour with references, to check that Instantiate remaps them.
class Linker : public engine::Behaviour {
  ENGINE_COMPONENT(Linker)
 public:
  Ref<GameObject> inside;
  Ref<GameObject> outside;
  Ref<Recorder> recorder;
  std::vector<Ref<GameObject>> list;
  int number = 0;
  // Left out of Describe, since it counts the Awake calls of this one instance.
  int awakeCount = 0;
  void Awake() override { ++awakeCount; }
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("inside", &Linker::inside);
    f("outside", &Linker::outside);
    f("recorder", &Linker::recorder);
    f("list", &Linker::list);
    f("number", &Linker::number);
  }
};

TEST(GameObjectTree, FindByPathIncludesInactiveButSceneFindSeesActiveOnly) {
  HeadlessRunner r;
  GameObject& a = r.scene().CreateObject("A");
  GameObject& b = a.AddChild("B");
  GameObject& c = b.AddChild("C");
  // Only B is switched off: C keeps its own flag but is inactive through its parent, which hides
  // it from FindActive and not from Find.
  b.SetActive(false);
  EXPECT_EQ(a.Find("B/C"), &c);
  // Paths are relative to the object asked, so the root needs the leading A that a.Find leaves
  // out.
  EXPECT_EQ(r.scene().root().Find("A/B/C"), &c);
  EXPECT_EQ(a.Find("B/Missing"), nullptr);
  EXPECT_EQ(c.Path(), "A/B/C");
  EXPECT_FALSE(c.activeInHierarchy());
  EXPECT_TRUE(c.activeSelf());
  EXPECT_EQ(r.scene().FindActive("C"), nullptr);
  b.SetActive(true);
  EXPECT_EQ(r.scene().FindActive("C"), &c);
  EXPECT_EQ(r.scene().FindActive("A/B/C"), &c);
}

TEST(Behaviour, LifecycleFollowsActivityAndEnabledFlag) {
  HeadlessRunner r;
  Journal().clear();
  GameObject& parent = r.scene().CreateObject("P");
  parent.SetActive(false);
  GameObject& child = parent.AddChild("C");
  auto* rec = child.AddComponent<Recorder>();
  rec->label = "C";
  auto* off = child.AddComponent<Recorder>();
  off->label = "Off";
  off->SetEnabled(false);
  EXPECT_TRUE(Journal().empty()) << "nothing wakes under an inactive parent";

  parent.SetActive(true);
  // Two steps, so that a Start repeated on the second frame would show in the journal.
  r.Step();
  r.Step();
  // Awake runs for a disabled behaviour too; OnEnable and Start do not.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"C.Awake", "C.OnEnable", "Off.Awake", "C.Start"}));

  Journal().clear();
  parent.SetActive(false);
  parent.SetActive(true);
  off->SetEnabled(true);
  r.Step();
  // C was started before and gets no second Start, while Off gets its first one now that it is
  // enabled.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"C.OnDisable", "C.OnEnable", "Off.OnEnable", "Off.Start"}));
}

TEST(Instantiate, CopiesFieldsAndRemapsReferencesIntoTheCopy) {
  HeadlessRunner r;
  GameObject& outsider = r.scene().CreateObject("Outsider");
  // Placed under templates(), where behaviours stay asleep; the copy made below goes into the live
  // scene and wakes.
  GameObject& tpl = r.scene().CreateObject("Template", &r.scene().templates());
  GameObject& part = tpl.AddChild("Part");
  auto* rec = part.AddComponent<Recorder>();
  rec->label = "copied label";
  auto* link = tpl.AddComponent<Linker>();
  link->inside = &part;
  link->outside = &outsider;
  link->recorder = rec;
  // One target inside the template and one outside it, so remapping is checked element by element
  // in a list as well.
  link->list = {&part, &outsider};
  link->number = 7;
  tpl.transform().anchoredPosition = {12, 34};
  EXPECT_EQ(link->awakeCount, 0) << "templates never wake";

  GameObject& copy = r.scene().Instantiate(tpl);
  auto* l2 = copy.GetComponent<Linker>();
  ASSERT_NE(l2, nullptr);
  GameObject* part2 = copy.Find("Part");
  ASSERT_NE(part2, nullptr);
  EXPECT_NE(part2, &part);
  EXPECT_EQ(l2->inside.get(), part2);
  // A reference that leaves the copied tree keeps its target, while those into the tree move to
  // the matching copy.
  EXPECT_EQ(l2->outside.get(), &outsider);
  EXPECT_EQ(l2->recorder.get(), part2->GetComponent<Recorder>());
  EXPECT_EQ(l2->list[0].get(), part2);
  EXPECT_EQ(l2->list[1].get(), &outsider);
  EXPECT_EQ(l2->number, 7);
  EXPECT_EQ(part2->GetComponent<Recorder>()->label, "copied label");
  EXPECT_EQ(copy.transform().anchoredPosition, (Vec2{12, 34}));
  EXPECT_EQ(l2->awakeCount, 1);
  EXPECT_EQ(link->inside.get(), &part) << "the template is untouched";
}

TEST(Destroy, IsDeferredToTheEndOfTheFrameAndRefsReadNullAfter) {
  HeadlessRunner r;
  Journal().clear();
  GameObject& o = r.scene().CreateObject("Doomed");
  o.AddComponent<Recorder>()->label = "D";
  GameObject& kid = o.AddChild("Kid");
  Ref<GameObject> ref(&o), kidRef(&kid);
  // Lets waking and starting happen first, so the journal cleared next holds nothing but the
  // teardown.
  r.Step();
  Journal().clear();
  r.scene().Destroy(&o);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  r.Step();
  EXPECT_FALSE(ref);
  // The child goes with its parent, although only the parent was passed to Destroy.
  EXPECT_FALSE(kidRef);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"D.OnDisable", "D.OnDestroy"}));

  GameObject& now = r.scene().CreateObject("Now");
  Ref<GameObject> nowRef(&now);
  // No Step follows: this variant has to clear the reference before it returns.
  r.scene().DestroyImmediate(&now);
  EXPECT_FALSE(nowRef);
}

TEST(HelperObjects, ClearEmptiesTheContainerAtOnceAndDestroysAtFrameEnd) {
  HeadlessRunner r;
  GameObject& list = r.scene().CreateObject("List");
  Ref<GameObject> a(&list.AddChild("a")), b(&list.AddChild("b"));
  engine::Helper::Objects::Clear(list);
  // The children are detached right away though they still exist, so the list can be refilled
  // within the same frame.
  EXPECT_EQ(list.childCount(), 0u);
  EXPECT_TRUE(a && b);
  r.Step();
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST(RectTransform, WorldRectFollowsParentsAndTheCanvasScale) {
  engine::Runtime::Options opt;
  opt.screen = {1080, 1920};  // canvas scale 1.5
  HeadlessRunner r(opt);
  GameObject& panel = r.scene().CreateObject("Panel");
  auto& pt = panel.transform();
  // With anchors and pivot at the (0, 0) corner, the position is the offset times the canvas
  // scale: 100 * 1.5 = 150 and 200 * 1.5 = 300.
  pt.anchorMin = pt.anchorMax = pt.pivot = {0, 0};
  pt.anchoredPosition = {100, 200};
  pt.sizeDelta = {400, 300};
  EXPECT_EQ(pt.position(), (Vec2{150, 300}));

  // A child stretched over the panel's right half, pivot at its centre.
  GameObject& half = panel.AddChild("Half");
  auto& ht = half.transform();
  // The anchors span from 0.5 to 1 of the 400 wide panel and its full height; a zero sizeDelta
  // adds nothing, which gives 200 by 300.
  ht.anchorMin = {0.5f, 0};
  ht.anchorMax = {1, 1};
  ht.sizeDelta = {0, 0};
  EXPECT_EQ(ht.rect().size(), (Vec2{200, 300}));
  Vec2 c = ht.position();
  // The centre of the right half is 200 + 100 = 300 from the panel's corner, so x is 150 + 450 =
  // 600; y is 300 + 225 = 525.
  EXPECT_NEAR(c.x, 150 + 1.5f * 300, 1e-3);
  EXPECT_NEAR(c.y, 300 + 1.5f * 150, 1e-3);

  // Rotation and scale: a point at the child's local (10, 0) turned by 90°.
  ht.localRotation = 90;
  ht.localScale = {2, 2};
  // The point is scaled to (20, 0), turned to (0, 20) and enlarged by the canvas to 30 along y.
  Vec2 p = ht.LocalToWorld().Apply({10, 0});
  EXPECT_NEAR(p.x, c.x, 1e-3);
  EXPECT_NEAR(p.y, c.y + 1.5f * 2 * 10, 1e-3);

  // Sets the position in world units, so it must read back unchanged despite the anchors, rotation
  // and canvas scale.
  ht.SetPosition({500, 700});
  EXPECT_NEAR(ht.position().x, 500, 1e-3);
  EXPECT_NEAR(ht.position().y, 700, 1e-3);
}

// A base and a derived step: the message by name runs the most derived one.
class BaseSteps : public engine::Behaviour {
  ENGINE_COMPONENT(BaseSteps)
 public:
  virtual void Step() { Journal().push_back("base"); }
  void WithText(const std::string& s) { Journal().push_back("text:" + s); }
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    // Registers a pointer to a virtual member; calling through it dispatches on the object, so
    // DerivedSteps needs no Describe of its own.
    f.Message("Step", &BaseSteps::Step);
    f.Message("WithText", &BaseSteps::WithText);
  }
};
class DerivedSteps : public BaseSteps {
  ENGINE_COMPONENT(DerivedSteps)
 public:
  void Step() override { Journal().push_back("derived"); }
};

TEST(Messages, SendMessageAndInvokeByNameRunTheMostDerivedHandler) {
  HeadlessRunner r;
  Journal().clear();
  GameObject& o = r.scene().CreateObject("O");
  auto* d = o.AddComponent<DerivedSteps>();
  EXPECT_TRUE(o.SendMessage("Step"));
  EXPECT_TRUE(o.SendMessage("WithText", std::string("hi")));
  // A name without a handler is reported by the return value and leaves the journal alone.
  EXPECT_FALSE(o.SendMessage("Nothing"));
  d->Invoke("Step", 0.5f);
  // Passes the 0.5 s delay; the single further entry shows that Invoke fires once.
  r.Advance(0.6);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"derived", "text:hi", "derived"}));
}

}  // namespace
