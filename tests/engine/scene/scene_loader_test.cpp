/*
 * Loads small JSON scenes from a temporary assets folder into a headless scene and reads the
 * resulting object tree back. Two behaviours, a base and one derived from it, describe fields of
 * several kinds, so the loader has numbers, strings, lists, references and a nested struct to
 * fill. The fixture registers the component types before a load, because files name them by
 * string. The first tests cover plain building and error messages; the later ones cover includes,
 * where one file is instanced with edits, swaps and removals.
 */
#include "engine/scene/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/object/scene.h"
#include "engine/res/assets.h"
#include "engine/runner.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/recorder.h"

using engine::GameObject;
using engine::HeadlessRunner;
using engine::Ref;
using engine::SceneLoader;
using engine::SceneLoadError;

namespace {

// A nested value inside Wiring. Its own Describe lets the loader descend into it, so {"count": 4,
// "target": "."} fills both members, the reference included.
struct Group {
  int count = 0;
  Ref<GameObject> target;
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("count", &Group::count);
    f("target", &Group::target);
  }
};

// Carries one field for each kind of value the tests load. JSON reaches a field by the string
// passed to f in Describe, so a key that is not listed there is an error, as the "sped" case
// shows. sawChildInAwake is left out because the test reads it and no file sets it.
class Wiring : public engine::Behaviour {
  ENGINE_COMPONENT(Wiring)
 public:
  float speed = 0;
  std::string title;
  std::vector<int> steps;
  Ref<GameObject> child;
  Ref<GameObject> sibling;
  // A reference to a component rather than an object. If the object found has no Text, the load
  // fails instead of leaving this empty.
  Ref<engine::Text> label;
  Ref<GameObject> prefab;
  Group group;
  bool sawChildInAwake = false;
  // Records whether child was already set at wake time; once loading is over, the two orders could
  // no longer be told apart.
  void Awake() override { sawChildInAwake = static_cast<bool>(child); }
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("speed", &Wiring::speed);
    f("title", &Wiring::title);
    f("steps", &Wiring::steps);
    f("child", &Wiring::child);
    f("sibling", &Wiring::sibling);
    f("label", &Wiring::label);
    f("prefab", &Wiring::prefab);
    f("group", &Wiring::group);
  }
};

// A derived behaviour, for includes that swap a component for a variant.
class FastWiring : public Wiring {
  ENGINE_COMPONENT(FastWiring)
 public:
  int boost = 0;
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    // Describing the base fields too is what lets a FastWiring take Wiring's keys, so a swap can
    // carry title or child over. Self is deduced from f, so the base version works on the derived
    // type's Fields.
    Wiring::Describe(f);
    f("boost", &FastWiring::boost);
  }
};

// Gives a test its own assets folder and removes it afterwards. The process id in the folder name
// keeps test processes that run at the same time apart; tests within one process share the name,
// which is free again after TearDown.
class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::TypeRegistry::Add<Wiring>();
    engine::TypeRegistry::Add<FastWiring>();
    engine::TypeRegistry::Add<test::Recorder>();
    dir_ = std::filesystem::temp_directory_path() / ("kp-scenes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "templates");
    std::filesystem::create_directories(dir_ / "scenes");
    // Paths given to the loader, such as "scenes/main", start from this root and leave out the
    // .json extension.
    engine::SetAssetsRoot(dir_.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before a
  // load reads it. The folder part of rel must exist already; SetUp makes templates and scenes.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  std::filesystem::path dir_;
};

// The reference forms, seen from Root, which holds the Wiring: "Box/Inner" is looked up below
// Root, "/Other" starts at the scene root, "." is Root itself, "Ui/Label:Text" names a component
// after the colon, and "@templates/dot" names a template file.
TEST_F(SceneFiles, BuildsObjectsFieldsReferencesIncludesAndTemplates) {
  Write("templates/dot.json", R"({"name": "Dot", "tag": "catdot", "children": [{"name": "Face"}],
                                  "components": [{"type": "Recorder", "label": "dot"}]})");
  // The object is called Panel here, but main.json includes it under the name Ui, so paths in the
  // scene go through Ui. Label comes from this file, while Extra is added next to it by the
  // include.
  Write("scenes/panel.json", R"({"name": "Panel", "rect": {"anchors": "stretch"},
                                 "children": [{"name": "Label", "components": [{"type": "Text", "text": "Привет", "fontSize": 60}]}]})");
  Write("scenes/main.json", R"({"objects": [
      {"name": "Root", "rect": {"anchors": "bottom-left", "pivot": [0, 0], "pos": [10, 20], "size": [300, 200], "rotation": 15},
       "components": [{"type": "Wiring", "speed": 2.5, "title": "Кэттаун", "steps": [1, 2, 3],
                       "child": "Box/Inner", "sibling": "/Other", "label": "Ui/Label:Text",
                       "prefab": "@templates/dot", "group": {"count": 4, "target": "."}}],
       "children": [{"name": "Box", "active": false, "children": [{"name": "Inner"}]},
                    {"include": "scenes/panel", "name": "Ui", "children": [{"name": "Extra"}]}]},
      {"name": "Other", "components": [{"type": "Image", "color": "#ff000080"}]}]})");
  HeadlessRunner r;
  SceneLoader::LoadScene(r.scene(), "scenes/main");
  GameObject* root = r.scene().root().Find("Root");
  // An ASSERT, not an EXPECT, since the lines below dereference the pointer.
  ASSERT_NE(root, nullptr);
  auto* w = root->GetComponent<Wiring>();
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->speed, 2.5f);
  EXPECT_EQ(w->title, "Кэттаун");
  EXPECT_EQ(w->steps, (std::vector<int>{1, 2, 3}));
  // Box is inactive, yet both the reference and Find reach Inner through it, so lookups do not
  // skip inactive objects.
  EXPECT_EQ(w->child.get(), root->Find("Box/Inner"));
  EXPECT_TRUE(w->sawChildInAwake) << "references are set before anything wakes";
  EXPECT_EQ(w->sibling.get(), r.scene().root().Find("Other"));
  ASSERT_TRUE(w->label);
  EXPECT_EQ(w->label->text, "Привет");
  EXPECT_EQ(w->label->fontSize, 60);
  EXPECT_NE(root->Find("Ui/Extra"), nullptr) << "an include takes extra children";
  ASSERT_TRUE(w->prefab);
  EXPECT_EQ(w->prefab->tag(), "catdot");
  EXPECT_FALSE(w->prefab->activeInHierarchy()) << "templates stay out of the live tree";
  EXPECT_EQ(w->group.count, 4);
  EXPECT_EQ(w->group.target.get(), root);
  EXPECT_FLOAT_EQ(root->transform().localRotation, 15);
  EXPECT_EQ(root->transform().anchoredPosition, (engine::Vec2{10, 20}));
  EXPECT_FALSE(root->Find("Box")->activeSelf());
  auto* img = r.scene().root().Find("Other")->GetComponent<engine::Image>();
  // The last two digits of "#ff000080" are the alpha: hex 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(img->color.a, 128 / 255.0f, 1e-4);

  // The template can be instantiated and its copy wakes.
  test::Journal().clear();
  // The journal was emptied just above, so its first entry must come from this copy. The "dot" in
  // "dot.Awake" is the label the template file gives its Recorder.
  GameObject& dot = r.scene().Instantiate(*w->prefab);
  EXPECT_NE(dot.Find("Face"), nullptr);
  EXPECT_EQ(test::Journal().front(), "dot.Awake");
}

// Pairs a faulty body with a fragment that the message must contain. The fragments pin down the
// location as well as the fault: "A/B Wiring.child" is the object path, the component and the
// field, for a component on B below A.
TEST_F(SceneFiles, ErrorsNameTheFileAndThePath) {
  struct Case {
    const char* body;
    const char* expect;
  };
  // The last body is cut short, so it fails as JSON rather than as a scene.
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "unknown component type \"Nope\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Wiring", "sped": 1}]}]})", "Wiring has no field \"sped\""},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Wiring", "child": "Missing"}]}]}]})",
       "A/B Wiring.child: reference \"Missing\" does not resolve"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Wiring", "speed": "fast"}]}]})", "A Wiring.speed: expected a number"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Wiring", "label": "."}]}]})", "has no component of the field's type"},
      {R"({"objects": [{"name": "A", "colour": 1}]})", "A: unknown key \"colour\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "Sprites/none"}]}]})",
       "resource \"Sprites/none\" not found"},
      {R"({"objects": [ {"name": )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    // A new runner for each case, so the child count checked at the end starts from zero.
    HeadlessRunner r;
    try {
      // The third argument is the name that the message uses for the source, as this text has no
      // file behind it.
      SceneLoader::LoadSceneText(r.scene(), c.body, "bad.json");
      // Reached when the load returns normally. ADD_FAILURE records that and lets the remaining
      // cases run.
      ADD_FAILURE() << "no error for " << c.body;
    } catch (const SceneLoadError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("bad.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.expect), std::string::npos) << what;
    }
    // This covers faults in references too: in the "Missing" case both A and B are well-formed
    // objects, yet neither stays in the scene.
    EXPECT_EQ(r.scene().root().childCount(), 0u) << "a failed load adds nothing";
  }
  HeadlessRunner r;
  EXPECT_THROW(SceneLoader::LoadScene(r.scene(), "scenes/absent"), SceneLoadError);
  EXPECT_THROW(SceneLoader::LoadScene(r.scene(), "../outside"), SceneLoadError);
}

// Three files deep: main includes screen twice, and screen includes badge. Plain changes nothing
// but the name, while Fast swaps a component, overrides three descendants and removes two, so
// comparing them shows that edits to one instance do not leak into the other.
TEST_F(SceneFiles, IncludesTakePerInstanceEdits) {
  // One shared screen, two instances that differ only where they say so.
  Write("scenes/badge.json", R"({"name": "Badge", "children": [{"name": "Icon"}, {"name": "Shine"}]})");
  // "Stars/Star3" is relative to the object that carries the Wiring, so each instance has to end
  // up with its own Star3.
  Write("scenes/screen.json", R"({"name": "Screen", "rect": {"size": [400, 300]},
      "components": [{"type": "Wiring", "speed": 1, "title": "base", "child": "Stars/Star3"}],
      "children": [{"name": "Stars", "children": [{"name": "Star1"}, {"name": "Star2"}, {"name": "Star3"}]},
                   {"name": "Title", "components": [{"type": "Text", "text": "Уровень", "fontSize": 40}]},
                   {"include": "scenes/badge"}]})");
  // "replaces" names the component type to take out and "type" the one to put in. The keys of
  // "overrides" and the entries of "remove" are paths from the instance's root, which is why they
  // do not begin with Fast.
  Write("scenes/main.json", R"({"objects": [
      {"include": "scenes/screen", "name": "Plain"},
      {"include": "scenes/screen", "name": "Fast", "rect": {"pos": [5, 6]},
       "components": [{"type": "FastWiring", "replaces": "Wiring", "boost": 3, "sibling": "Title"}],
       "overrides": {"Stars/Star2": {"active": false, "rect": {"size": [10, 20]}},
                     "Title": {"components": [{"type": "Text", "text": "Пройден"}]},
                     "Badge/Icon": {"tag": "gift", "children": [{"name": "Glow"}]}},
       "remove": ["Stars/Star1", "Badge/Shine"]}]})");
  HeadlessRunner r;
  SceneLoader::LoadScene(r.scene(), "scenes/main");
  GameObject* plain = r.scene().root().Find("Plain");
  GameObject* fast = r.scene().root().Find("Fast");
  ASSERT_TRUE(plain && fast);

  // The plain instance is the shared file as written.
  auto* pw = plain->GetComponent<Wiring>();
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(plain->GetComponent<FastWiring>(), nullptr);
  EXPECT_EQ(pw->child.get(), plain->Find("Stars/Star3"));
  EXPECT_NE(plain->Find("Stars/Star1"), nullptr);
  EXPECT_NE(plain->Find("Badge/Shine"), nullptr);
  EXPECT_EQ(plain->Find("Title")->GetComponent<engine::Text>()->text, "Уровень");

  // The edited instance: the component swapped for the derived type keeps the
  // file's fields and takes the new ones, references relative to the instance.
  auto* fw = fast->GetComponent<FastWiring>();
  ASSERT_NE(fw, nullptr);
  // GetComponents<Wiring> counts a FastWiring too, because it derives from Wiring. A size of 1
  // therefore rules out an old Wiring left beside the new one.
  EXPECT_EQ(fast->GetComponents<Wiring>().size(), 1u) << "replaced, not added";
  EXPECT_EQ(fw->title, "base");
  EXPECT_EQ(fw->boost, 3);
  EXPECT_EQ(fw->child.get(), fast->Find("Stars/Star3"));
  EXPECT_EQ(fw->sibling.get(), fast->Find("Title"));
  EXPECT_EQ(fast->transform().anchoredPosition, (engine::Vec2{5, 6}));
  // main.json gives Fast a rect with pos alone, so the size still comes from screen.json.
  EXPECT_EQ(fast->transform().sizeDelta, (engine::Vec2{400, 300})) << "rect keys merge";
  GameObject* star2 = fast->Find("Stars/Star2");
  EXPECT_FALSE(star2->activeSelf());
  EXPECT_EQ(star2->transform().sizeDelta, (engine::Vec2{10, 20}));
  auto* title = fast->Find("Title")->GetComponent<engine::Text>();
  EXPECT_EQ(title->text, "Пройден");
  // The override sets text and says nothing of fontSize, so 40 is the value from screen.json.
  EXPECT_EQ(title->fontSize, 40) << "fields merge into the component of that type";
  EXPECT_EQ(fast->Find("Stars/Star1"), nullptr);
  // Edits reach into a nested include.
  EXPECT_EQ(fast->Find("Badge/Icon")->tag(), "gift");
  EXPECT_NE(fast->Find("Badge/Icon/Glow"), nullptr);
  EXPECT_EQ(fast->Find("Badge/Shine"), nullptr);
}

// Three instances of a card whose Face is 80 by 60 differ in how they change its rect. "top" keeps
// the size, "stretch" resets sizeDelta to zero, and "stretch" with a size of its own ends at -10
// by -10, so the reset must not wipe out a size given in the same edit.
TEST_F(SceneFiles, IncludeRectEditsKeepTheSizeUnlessTheyStretch) {
  Write("scenes/card.json", R"({"name": "Card", "children": [{"name": "Face", "rect": {"pos": [1, 2], "size": [80, 60]}}]})");
  Write("scenes/main.json", R"({"objects": [
      {"include": "scenes/card", "name": "Top", "overrides": {"Face": {"rect": {"anchors": "top"}}}},
      {"include": "scenes/card", "name": "Full", "overrides": {"Face": {"rect": {"anchors": "stretch"}}}},
      {"include": "scenes/card", "name": "Sized", "overrides": {"Face": {"rect": {"anchors": "stretch", "size": [-10, -10]}}}}]})");
  HeadlessRunner r;
  SceneLoader::LoadScene(r.scene(), "scenes/main");
  const auto& top = r.scene().root().Find("Top/Face")->transform();
  // "top" puts the anchor at x 0.5, y 1: the middle of the upper edge.
  EXPECT_EQ(top.anchorMin, (engine::Vec2{0.5f, 1}));
  EXPECT_EQ(top.sizeDelta, (engine::Vec2{80, 60})) << "a point anchor keeps the file's size";
  EXPECT_EQ(top.anchoredPosition, (engine::Vec2{1, 2}));
  const auto& full = r.scene().root().Find("Full/Face")->transform();
  EXPECT_EQ(full.anchorMax, (engine::Vec2{1, 1}));
  EXPECT_EQ(full.sizeDelta, (engine::Vec2{0, 0})) << "stretching drops the file's size";
  EXPECT_EQ(r.scene().root().Find("Sized/Face")->transform().sizeDelta, (engine::Vec2{-10, -10}));
}

TEST_F(SceneFiles, AnIncludeOfAnIncludeSwapsTheInnerComponent) {
  // A variant file edits the shared screen; instances of the variant swap
  // its behaviour for a derived one and say only what differs.
  Write("scenes/screen.json", R"({"name": "Screen",
      "components": [{"type": "Wiring", "speed": 1, "title": "base", "child": "Stars/Star3"}],
      "children": [{"name": "Stars", "children": [{"name": "Star1"}, {"name": "Star3"}]}, {"name": "Title"}]})");
  // An entry without "replaces" merges or adds. The root already has a Wiring, so its title turns
  // from "base" to "variant" and its speed stays 1. Title has none in screen.json, so there the
  // entry adds one with speed 4.
  Write("scenes/variant.json", R"({"include": "scenes/screen",
      "components": [{"type": "Wiring", "title": "variant"}],
      "overrides": {"Title": {"components": [{"type": "Wiring", "speed": 4}]}},
      "remove": ["Stars/Star1"]})");
  // Both swaps must act on the variant's result, not on screen.json alone. On the root the new
  // component has to pick up the title "variant", and on Title it replaces a component that exists
  // only through the variant's override.
  Write("scenes/main.json", R"({"objects": [
      {"include": "scenes/variant", "name": "Fast",
       "components": [{"type": "FastWiring", "replaces": "Wiring", "boost": 3}],
       "overrides": {"Title": {"components": [{"type": "FastWiring", "replaces": "Wiring", "boost": 5}]}}}]})");
  HeadlessRunner r;
  SceneLoader::LoadScene(r.scene(), "scenes/main");
  GameObject* fast = r.scene().root().Find("Fast");
  ASSERT_NE(fast, nullptr);
  EXPECT_EQ(fast->GetComponents<Wiring>().size(), 1u) << "the inner file's behaviour is swapped, not joined";
  auto* fw = fast->GetComponent<FastWiring>();
  ASSERT_NE(fw, nullptr);
  // Three layers meet in this one component: title from the variant, speed and child from the
  // screen, boost from main.json.
  EXPECT_EQ(fw->title, "variant");
  EXPECT_FLOAT_EQ(fw->speed, 1);
  EXPECT_EQ(fw->boost, 3);
  EXPECT_EQ(fw->child.get(), fast->Find("Stars/Star3"));
  EXPECT_EQ(fast->Find("Stars/Star1"), nullptr);
  // A component the variant adds is added as the swapped type.
  GameObject* title = fast->Find("Title");
  ASSERT_EQ(title->GetComponents<Wiring>().size(), 1u);
  auto* tw = title->GetComponent<FastWiring>();
  ASSERT_NE(tw, nullptr);
  EXPECT_FLOAT_EQ(tw->speed, 4);
  EXPECT_EQ(tw->boost, 5);
}

TEST_F(SceneFiles, IncludeEditsThatMissAreErrors) {
  // Written to disk although the bodies below are passed as text, since the include inside them is
  // read from the assets folder. Title has no components, which is what makes the row replacing
  // "Text" fail.
  Write("scenes/screen.json", R"({"name": "Screen", "components": [{"type": "Wiring"}],
                                  "children": [{"name": "Title"}]})");
  struct Case {
    const char* include;
    const char* expect;
  };
  // In the last row the include is renamed, and the path in the message, "Inst/Extra", follows the
  // new name rather than Screen.
  const Case cases[] = {
      {R"("overrides": {"Nope/Title": {"active": false}})", "override path \"Nope/Title\" does not resolve"},
      {R"("remove": ["Title/Deeper"])", "removed path \"Title/Deeper\" does not resolve"},
      {R"("overrides": {"Title": {"components": [{"type": "FastWiring", "replaces": "Text"}]}})",
       "no component \"Text\" to replace"},
      {R"("overrides": {"Title": {"colour": 1}})", "an override takes"},
      {R"("components": [{"type": "Wiring", "sped": 1}])", "Wiring has no field \"sped\""},
      {R"("colour": 1)", "an include takes only"},
      {R"("components": [{"type": "FastWiring", "replaces": 7}])", "\"replaces\" must name a component type"},
      {R"("active": "no")", "\"active\" must be true or false"},
      {R"("name": "Inst", "children": [{"name": "Extra", "colour": 1}])", "Inst/Extra: unknown key \"colour\""},
  };
  for (const Case& c : cases) {
    HeadlessRunner r;
    // A row holds just the keys under test. The second one becomes {"objects": [{"include":
    // "scenes/screen", "remove": ["Title/Deeper"]}]}.
    const std::string body = std::string(R"({"objects": [{"include": "scenes/screen", )") + c.include + "}]}";
    try {
      SceneLoader::LoadSceneText(r.scene(), body, "bad.json");
      ADD_FAILURE() << "no error for " << c.include;
    } catch (const SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
  }
}

}  // namespace
