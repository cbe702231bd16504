/*
 * Steps an Animator through a headless runner in fixed frames and checks which state it is in, how
 * far that state has played, what its tracks did to child objects and which callbacks ran. Most
 * tests hand the fixture a controller written as inline JSON, request a state or set a parameter,
 * then call Step, because transitions, events and state behaviours are handled during the update.
 * Callbacks go to one shared log, so their order can be compared as a list of strings. The last
 * tests work without that fixture: they load controllers from files in a temporary assets folder,
 * directly and through a scene field, and check the messages of refused ones.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/object/scene.h"
#include "engine/res/assets.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;
using engine::HeadlessRunner;

namespace {

// One log serves both EventSink and GlowWatch. The tests hold no pointer to a GlowWatch, which is
// created through the registry, so its notes need a place outside any object. The list outlives a
// test, which is why SetUp clears it and why tests clear it again between phases.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Receives animation events; each call is noted with the state time it saw.
class EventSink : public engine::Behaviour {
  ENGINE_COMPONENT(EventSink)
 public:
  void Begin() { Note("Begin"); }
  void Hit(const std::string& s) { Note("Hit(" + s + ")"); }
  void Count(int n) { Note("Count(" + std::to_string(n) + ")"); }
  void Finish() { Note("Finish"); }
  // Reads the Animator on its own object, so the sink must sit beside one. The time written is the
  // event's own moment and not the end of the frame: a single step from 2.0 to 3.25 cycles still
  // logs "Hit(half)@2.50".
  void Note(const std::string& what) {
    char at[32];
    std::snprintf(at, sizeof at, "@%.2f", GetComponent<Animator>()->GetCurrentAnimatorStateInfo().normalizedTime());
    Calls().push_back(what + at);
  }
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    // These strings are what a controller's "function" key refers to. The handler's parameter
    // decides which value of the event is used: "string" for Hit, "int" for Count, none for the
    // other two.
    f.Message("Begin", &EventSink::Begin);
    f.Message("Hit", &EventSink::Hit);
    f.Message("Count", &EventSink::Count);
    f.Message("Finish", &EventSink::Finish);
  }
};

// Notes its hooks; hides the glow once its state has played through, as the
// shelter's glow does.
class GlowWatch : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(Animator&, const engine::AnimatorStateInfo& s, int layer) override {
    Calls().push_back("enter " + std::string(s.name()) + " " + std::to_string(layer));
  }
  void OnStateUpdate(Animator& a, const engine::AnimatorStateInfo& s, int) override {
    ++updates;
    Calls().push_back("update " + std::to_string(updates));
    // A normalized time of 1 means one full play, whatever the length: with a length of 0.5 s and
    // steps of 0.25 s it is reached in the second update. The lookup starts at the animator's own
    // object, so that object needs a child called "Glow" by then.
    if (s.IsTag("GlowAnim") && s.normalizedTime() >= 1) a.gameObject().Find("Glow")->SetActive(false);
  }
  void OnStateExit(Animator&, const engine::AnimatorStateInfo& s, int) override {
    Calls().push_back("exit " + std::string(s.name()));
  }
  int updates = 0;  // per instance: each animator has its own
};

// Parses from memory. The second argument is only the name that error messages begin with; no such
// file has to exist.
std::shared_ptr<const AnimatorController> Controller(const std::string& json) {
  return AnimatorController::Parse(json, "test.json");
}

class AnimatorTest : public ::testing::Test {
 protected:
  // Builds the targets the tracks need: Dot carries an Image and Panel a CanvasGroup, the two
  // places an opacity track can write to. No controller is set here, so each test calls Use before
  // it reads any state.
  void SetUp() override {
    Calls().clear();
    object = &r.scene().CreateObject("Figure");
    object->AddChild("Dot").AddComponent<engine::Image>();
    object->AddChild("Panel").AddComponent<engine::CanvasGroup>();
    object->AddChild("Glow");
    sink = object->AddComponent<EventSink>();
    animator = object->AddComponent<Animator>();
  }
  // Setting a controller restarts the animator at the default state with default parameters, so a
  // test may call this repeatedly on the same figure.
  void Use(const std::string& json) { animator->SetController(Controller(json)); }
  engine::AnimatorStateInfo Info() const { return animator->GetCurrentAnimatorStateInfo(); }
  GameObject& Child(const char* name) { return *object->Find(name); }

  HeadlessRunner r;
  GameObject* object = nullptr;
  EventSink* sink = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndStateInfoCountsLoops) {
  // No default state is named, so the first one listed, Idle, is where the animator starts.
  Use(R"({"states": [
    {"name": "Idle", "tag": "Calm", "length": 2, "loop": true},
    {"name": "Pop", "length": 1, "speed": 2}]})");
  EXPECT_TRUE(Info().IsName("Idle"));
  EXPECT_TRUE(Info().IsTag("Calm"));
  EXPECT_FALSE(Info().IsName("Pop"));
  EXPECT_FLOAT_EQ(Info().length(), 2);
  EXPECT_TRUE(Info().loop());

  // Normalized time counts cycles, not seconds: 0.5 s of a 2 s state is 0.25, and after 2.5 s in
  // total it is 1.25. It keeps growing over loops instead of wrapping to 0.
  r.Step(0.5);
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0.25f);
  r.Step(2.0);
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 1.25f);  // the second cycle, a quarter in

  animator->Play("Pop", 0, 0.5f);
  EXPECT_TRUE(Info().IsName("Pop"));  // visible right after the request
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0.5f);
  EXPECT_FLOAT_EQ(Info().length(), 0.5f);  // seconds at its speed
  // Pop lasts 1 s at speed 2, so 0.5 s in real time. A step of 0.125 s is a quarter of that and
  // moves it from 0.5 to 0.75.
  r.Step(0.125);
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0.75f);

  // A request for an unknown state is ignored without an error and leaves the current state
  // playing.
  animator->Play("Missing");
  EXPECT_TRUE(Info().IsName("Pop"));
  EXPECT_TRUE(animator->HasState("Pop"));
  EXPECT_FALSE(animator->HasState("Missing"));
}

TEST_F(AnimatorTest, TriggerIsConsumedByItsTransitionAndWaitsWhileNoneUsesIt) {
  // Go appears twice, on Idle's own transition and on the any-state one, so a trigger that
  // outlived its first use would show up as a second move into Run.
  Use(R"({"parameters": [{"name": "Go", "type": "trigger"}, {"name": "Stop", "type": "trigger"}],
    "states": [
      {"name": "Idle", "loop": true, "transitions": [{"to": "Run", "conditions": [{"param": "Go"}]}]},
      {"name": "Run", "loop": true, "transitions": [{"to": "Idle", "conditions": [{"param": "Stop"}]}]}],
    "anyState": [{"to": "Run", "conditions": [{"param": "Go"}]}]})");
  animator->SetTrigger("Go");
  r.Step(0.25);
  EXPECT_TRUE(Info().IsName("Run"));
  // The states give no length, and 0.25 s reads as 0.25, so a state without one lasts one second.
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0.25f);  // the new state had the whole frame

  // Go was used up: it does not take the any-state transition back into Run.
  animator->SetTrigger("Stop");
  r.Step(0.25);
  EXPECT_TRUE(Info().IsName("Idle"));

  // A trigger no transition takes stays set until one does.
  animator->Play("Run");
  animator->SetTrigger("Stop");
  // Withdraws the trigger before any update has seen it, so the next step leaves Run in place.
  animator->ResetTrigger("Stop");
  r.Step(0.25);
  EXPECT_TRUE(Info().IsName("Run"));
  animator->SetTrigger("Go");  // any state → Run, but Run is playing and may not re-enter itself
  r.Step(0.25);
  EXPECT_TRUE(Info().IsName("Run"));
  // Two frames of 0.25 s since Play("Run"). Had the any-state transition re-entered Run, the time
  // would have started over and read 0.25.
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0.5f);
  animator->SetTrigger("Stop");
  r.Step(0.25);
  EXPECT_TRUE(Info().IsName("Run"));  // Stop → Idle, then the waiting Go → Run in the same update
}

TEST_F(AnimatorTest, IntegerConditionsCompareWithTheirThreshold) {
  struct Case {
    const char* condition;
    int value;
    bool moves;
  };
  // The threshold is 2 throughout. Testing "greater" and "less" with the value 2 itself pins both
  // as strict comparisons.
  const Case cases[] = {
      {R"("equals": 2)", 2, true},    {R"("equals": 2)", 3, false}, {R"("notEquals": 2)", 3, true},
      {R"("notEquals": 2)", 2, false}, {R"("greater": 2)", 3, true}, {R"("greater": 2)", 2, false},
      {R"("less": 2)", 1, true},      {R"("less": 2)", 2, false},
  };
  for (const Case& c : cases) {
    // A fresh controller for each case puts the animator back in A; without it, a case that moved
    // would leave the next one starting in B, which has no way out.
    Use(std::string(R"({"parameters": [{"name": "Level", "type": "int"}], "states": [
      {"name": "A", "loop": true, "transitions": [{"to": "B", "conditions": [{"param": "Level", )") +
        c.condition + R"(}]}]}, {"name": "B"}]})");
    animator->SetInteger("Level", c.value);
    EXPECT_EQ(animator->GetInteger("Level"), c.value);
    r.Step(0.1);
    EXPECT_EQ(Info().IsName("B"), c.moves) << c.condition << " with " << c.value;
  }
}

TEST_F(AnimatorTest, ExitTimeTransitionsLeaveAtTheirMomentAndPassOnTheRestOfTheFrame) {
  Use(R"({"parameters": [{"name": "Ready", "type": "trigger"}], "states": [
    {"name": "Intro", "length": 1, "transitions": [{"to": "Loop", "exitTime": 1}]},
    {"name": "Loop", "length": 2, "loop": true,
     "transitions": [{"to": "Outro", "exitTime": 0.5, "conditions": [{"param": "Ready"}]}]},
    {"name": "Outro", "length": 1}]})");
  // Intro is at 0.75 of its single second. The next 0.75 s step spends 0.25 s finishing it and
  // hands 0.5 s to Loop, a quarter of Loop's 2 s.
  r.Step(0.75);
  EXPECT_TRUE(Info().IsName("Intro"));
  r.Step(0.75);  // Intro ends at 1.0; Loop plays the remaining 0.5 s
  EXPECT_TRUE(Info().IsName("Loop"));
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0.25f);

  // A looping state offers its exit once per cycle: the trigger set after the
  // exit point of this cycle waits for the next one.
  r.Step(1.0);  // Loop at 0.75 cycles
  // Loop's exit point at 0.5 cycles was passed during the previous step, while Ready was unset.
  // The next one is at 1.5, so the step to 1.25 must not leave.
  animator->SetTrigger("Ready");
  r.Step(1.0);
  EXPECT_TRUE(Info().IsName("Loop"));
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 1.25f);
  // From 1.25 to 1.5 cycles takes 0.5 s of this 1 s step; Outro, 1 s long, gets the other half and
  // stands at 0.5.
  r.Step(1.0);  // crosses 1.5 cycles half a second into the frame
  EXPECT_TRUE(Info().IsName("Outro"));
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0.5f);
}

TEST_F(AnimatorTest, TracksMoveChildrenAndFadeGroupsOrGraphics) {
  // The opacity property is written to whatever the target has: the Image's alpha on Dot, the
  // group's alpha on Panel. A track without a path, here the rotation, moves the animator's own
  // object.
  Use(R"({"states": [{"name": "Show", "length": 1, "tracks": [
    {"path": "Dot", "property": "x", "keys": [[0, 0], [1, 100]]},
    {"path": "Dot", "property": "scale", "keys": [[0, 1], [0.5, 2]]},
    {"path": "Dot", "property": "opacity", "keys": [[0, 0], [1, 1]]},
    {"path": "Panel", "property": "opacity", "keys": [[0, 1], [1, 0]]},
    {"path": "Glow", "property": "active", "keys": [[0, false], [0.5, true], [0.75, false]]},
    {"property": "rotation", "keys": [[0, 0], [1, 90]]}]}]})");
  auto& dot = Child("Dot");
  // A quarter of the way in, number tracks are blended between their keys: x is 25 of 100, and
  // scale is halfway from 1 to 2 because its last key is at 0.5. The "active" track is not blended
  // and keeps the value of the last key passed.
  r.Step(0.25);
  EXPECT_FLOAT_EQ(dot.transform().anchoredPosition.x, 25);
  EXPECT_FLOAT_EQ(dot.transform().localScale.x, 1.5f);
  EXPECT_FLOAT_EQ(dot.transform().localScale.y, 1.5f);
  EXPECT_FLOAT_EQ(dot.GetComponent<engine::Image>()->color.a, 0.25f);
  EXPECT_FLOAT_EQ(Child("Panel").GetComponent<engine::CanvasGroup>()->alpha, 0.75f);
  EXPECT_FALSE(Child("Glow").activeSelf());
  EXPECT_FLOAT_EQ(object->transform().localRotation, 22.5f);
  r.Step(0.25);
  EXPECT_TRUE(Child("Glow").activeSelf());  // steps exactly at its key
  r.Step(0.25);
  EXPECT_FALSE(Child("Glow").activeSelf());
  r.Step(1.0);  // past the end: the last frame holds
  EXPECT_FLOAT_EQ(dot.transform().anchoredPosition.x, 100);
  EXPECT_FLOAT_EQ(Child("Panel").GetComponent<engine::CanvasGroup>()->alpha, 0);
  EXPECT_FLOAT_EQ(dot.transform().localScale.x, 2);
}

TEST_F(AnimatorTest, EventsFireOncePerCrossingIncludingStartEndAndWraps) {
  Use(R"({"states": [{"name": "Spin", "length": 1, "loop": true, "events": [
    {"time": 1, "function": "Finish"},
    {"time": 0.5, "function": "Hit", "string": "half"},
    {"time": 0, "function": "Begin"}]}]})");
  for (int i = 0; i < 8; ++i) r.Step(0.25);  // two cycles, frame edges on the event times
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Begin@0.00", "Hit(half)@0.50", "Finish@1.00", "Begin@1.00",
                                               "Hit(half)@1.50", "Finish@2.00", "Begin@2.00"}));

  // One long frame over several cycles still calls each event once per crossing, in order.
  Calls().clear();
  r.Step(1.25);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Hit(half)@2.50", "Finish@3.00", "Begin@3.00"}));

  // A state that does not loop calls its end event once and then holds.
  Calls().clear();
  Use(R"({"states": [{"name": "Once", "length": 1, "events": [
    {"time": 0.5, "function": "Count", "int": 7}, {"time": 1, "function": "Finish"}]}]})");
  // Three seconds over a one-second state: the four steps after the end add no calls.
  for (int i = 0; i < 6; ++i) r.Step(0.5);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Count(7)@0.50", "Finish@1.00"}));
}

TEST_F(AnimatorTest, StateBehavioursHearEnterUpdateAndExitPerAnimator) {
  // Registration has to come before the parse, since a controller that names an unregistered
  // behaviour is refused.
  engine::StateBehaviourRegistry::Add<GlowWatch>("GlowWatch");
  const std::string json = R"({"parameters": [{"name": "Again", "type": "trigger"}], "states": [
    {"name": "Rest"},
    {"name": "Glow", "tag": "GlowAnim", "length": 0.5, "behaviours": ["GlowWatch"],
     "transitions": [{"to": "Rest", "conditions": [{"param": "Again"}]}]}]})";
  Use(json);
  animator->Play("Glow");
  EXPECT_TRUE(Calls().empty());  // hooks run in the animator's update
  r.Step(0.25);
  r.Step(0.25);  // reaches the end: the behaviour hides the glow
  EXPECT_FALSE(Child("Glow").activeSelf());
  animator->SetTrigger("Again");
  // The trigger takes the animator out of Glow in this frame, so the log gets the exit but no
  // third update.
  r.Step(0.25);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"enter Glow 0", "update 1", "update 2", "exit Glow"}));

  // Another animator on the same controller has its own instance.
  Calls().clear();
  auto& other = r.scene().CreateObject("Other");
  other.AddChild("Glow");
  auto* second = other.AddComponent<Animator>();
  second->SetController(Controller(json));
  second->Play("Glow");
  // The first animator is stepped too, but it sits in Rest, which has no behaviours, and so adds
  // nothing to the shared log. "update 1" shows that the new counter started from zero.
  r.Step(0.25);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"enter Glow 0", "update 1"}));
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsAndHidingRestartsFromTheDefaults) {
  Use(R"({"parameters": [{"name": "Stage", "type": "int", "default": 1}],
    "defaultState": "Appear", "states": [
      {"name": "Stay", "loop": true},
      {"name": "Appear", "length": 1, "tracks": [{"path": "Dot", "property": "y", "keys": [[0, 0], [1, 10]]}]}]})");
  r.Step(0.25);
  // Two things part here: the state time goes back to 0, while Dot stays at 2.5, where the first
  // 0.25 s put it, because tracks are not applied while the animator is off.
  animator->SetEnabled(false);  // back to the start, but nothing moves while off
  r.Step(0.5);
  EXPECT_TRUE(Info().IsName("Appear"));
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0);
  EXPECT_FLOAT_EQ(Child("Dot").transform().anchoredPosition.y, 2.5f);

  animator->keepStateOnDisable = true;
  animator->SetEnabled(true);
  // Plays on from the 0 left by the earlier reset, so 0.25 is the value that has to survive the
  // next time off.
  r.Step(0.25);
  animator->SetEnabled(false);
  r.Step(0.5);
  animator->SetEnabled(true);
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0.25f);  // kept while off, and did not move

  // Hiding the object (without keepStateOnDisable) resets state and parameters.
  animator->keepStateOnDisable = false;
  animator->Play("Stay");
  animator->SetInteger("Stage", 5);
  object->SetActive(false);
  object->SetActive(true);
  // Read without a step in between: hiding and showing is itself enough to bring back the default
  // state and the default Stage of 1 in place of 5.
  EXPECT_TRUE(Info().IsName("Appear"));
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0);
  EXPECT_EQ(animator->GetInteger("Stage"), 1);
}

TEST_F(AnimatorTest, SwappingTheControllerRestartsAtItsDefaultState) {
  Use(R"({"states": [{"name": "Old", "loop": true}]})");
  r.Step(0.5);
  // Each layer picks its own start: Base names its second state, and Overlay falls back to its
  // first. Info() reads layer 0, so layer 1 has to be asked for by index.
  animator->SetController(Controller(R"({"parameters": [{"name": "Hide", "type": "trigger"}],
    "layers": [{"name": "Base", "defaultState": "Second", "states": [{"name": "First"}, {"name": "Second"}]},
               {"name": "Overlay", "states": [{"name": "Blink", "loop": true}]}]})"));
  EXPECT_TRUE(Info().IsName("Second"));
  EXPECT_FLOAT_EQ(Info().normalizedTime(), 0);
  EXPECT_FALSE(animator->HasState("Old"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Blink"));
  EXPECT_EQ(animator->layerCount(), 2);
  r.Step(0.25);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(1).normalizedTime(), 0.25f);

  // Removing the controller is allowed. Stepping still works, and the state info then reports
  // itself as not valid.
  animator->SetController(nullptr);
  r.Step(0.25);
  EXPECT_FALSE(Info().valid());
}

// --- controller files ----------------------------------------------------

class ControllerFiles : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test runs going on at the same time apart. The
  // "animators" folder must exist before Write is called, as an output stream creates files but
  // not folders.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kp-animators-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "animators");
    engine::SetAssetsRoot(dir_.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Asset paths carry no extension; ".json" is added here, and the loader does the same, as the
  // error for "animators/none" shows.
  void Write(const std::string& assetPath, const std::string& text) {
    std::ofstream(dir_ / (assetPath + ".json")) << text;
  }
  std::filesystem::path dir_;
};

TEST_F(ControllerFiles, LoadsOnceByAssetPathAndSceneFieldsTakeThePath) {
  Write("animators/blink", R"({"states": [{"name": "Blink", "loop": true}]})");
  auto a = AnimatorController::Load("animators/blink");
  // Compares the two pointers, so a second parse with equal content would fail here.
  EXPECT_EQ(a, AnimatorController::Load("animators/blink"));
  EXPECT_EQ(a->layers()[0].states[0].name, "Blink");

  HeadlessRunner r;
  GameObject& o = engine::SceneLoader::LoadObjectText(
      r.scene(), R"({"name": "Lamp", "components": [{"type": "Animator", "controller": "animators/blink"}]})",
      "scenes/lamp.json");
  EXPECT_EQ(o.GetComponent<Animator>()->controller, a);
  EXPECT_TRUE(o.GetComponent<Animator>()->GetCurrentAnimatorStateInfo().IsName("Blink"));

  try {
    engine::SceneLoader::LoadObjectText(
        r.scene(), R"({"name": "Bad", "components": [{"type": "Animator", "controller": "animators/none"}]})",
        "scenes/bad.json");
    FAIL() << "a missing controller loads";
  } catch (const engine::SceneLoadError& e) {
    // The message must name both ends of the problem: the scene text that holds the reference and
    // the controller file it points to.
    EXPECT_NE(std::string(e.what()).find("scenes/bad.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("animators/none.json"), std::string::npos) << e.what();
  }
}

TEST(ControllerParse, MalformedControllersAreRefusedNamingThePlace) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Parsing stops with one error per controller, so a new case should hold a single mistake; with
  // two, the message might be about the other one. The second field is a fragment of the message,
  // not all of it.
  const Case cases[] = {
      {R"({"states": []})", "at least one state"},
      {R"({"states": [{"name": "A"}], "defaultState": "B"})", "default state \"B\""},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "\"A\" declared twice"},
      {R"({"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]})", "unknown state \"B\""},
      {R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})", "conditions or an exit time"},
      {R"({"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "X"}]}]}]})",
       "\"X\": no such parameter"},
      {R"({"parameters": [{"name": "T", "type": "trigger"}],
           "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "T", "equals": 1}]}]}]})",
       "takes no comparison"},
      {R"({"parameters": [{"name": "N", "type": "int"}],
           "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"param": "N"}]}]}]})",
       "needs equals"},
      {R"({"states": [{"name": "A"}], "anyState": [{"to": "A", "exitTime": 0.5}]})", "has no exit time"},
      {R"({"states": [{"name": "A", "tracks": [{"property": "colour", "keys": [[0, 1]]}]}]})",
       "state \"A\" track 0: unknown property \"colour\""},
      {R"({"states": [{"name": "A", "tracks": [{"property": "x", "keys": [[0.5, 1], [0.2, 3]]}]}]})",
       "must not decrease"},
      {R"({"states": [{"name": "A", "length": 1, "events": [{"time": 2, "function": "F"}]}]})",
       "outside the state's length"},
      {R"({"states": [{"name": "A", "behaviours": ["Nobody"]}]})", "unknown state behaviour \"Nobody\""},
      {R"({"states": [{"name": "A", "lenght": 1}]})", "unknown key \"lenght\""},
      {R"({"states": [{"name": "A", "length": 0}]})", "above 0"},
      {R"({"states": [)", "not valid JSON"},
  };
  for (const Case& c : cases) {
    try {
      AnimatorController::Parse(c.json, "animators/broken.json");
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const engine::AnimationDataError& e) {
      const std::string what = e.what();
      // Finding the name at position 0 means the message starts with it, which is stricter than
      // containing it.
      EXPECT_EQ(what.rfind("animators/broken.json", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

}  // namespace
