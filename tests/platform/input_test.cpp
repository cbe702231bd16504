/*
 * Feeds hand-built SDL events to sdl::EventTranslator and checks what reaches the engine. Mouse,
 * Finger and Window fill in an event and pass it to Feed, which translates it into the runtime's
 * input and returns an AppAction for the application. The tests run Frame before they check
 * pointer or key input. A probe on a target in the scene writes its callbacks to the shared g_log,
 * compared as a whole, so order and absence both count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "platform/sdl/event_translator.h"

using engine::PointerEventData;
using engine::Vec2;
using sdl::AppAction;

namespace {

std::vector<std::string> g_log;

class Probe : public engine::Behaviour,
              public engine::IPointerDownHandler,
              public engine::IPointerUpHandler,
              public engine::IPointerClickHandler,
              public engine::IBeginDragHandler,
              public engine::IDragHandler,
              public engine::IEndDragHandler {
  ENGINE_COMPONENT(Probe)
 public:
  // Only a touch shows its pointer id in the log, as in "touch0"; the mouse is always plain
  // "mouse".
  static std::string Kind(const PointerEventData& e) {
    return e.kind == engine::PointerKind::Mouse ? "mouse" : "touch" + std::to_string(e.pointerId);
  }
  void OnPointerDown(PointerEventData& e) override { g_log.push_back("down " + Kind(e)); }
  void OnPointerUp(PointerEventData& e) override { g_log.push_back("up " + Kind(e)); }
  void OnPointerClick(PointerEventData& e) override { g_log.push_back("click " + Kind(e)); }
  void OnBeginDrag(PointerEventData&) override { g_log.push_back("begin"); }
  void OnDrag(PointerEventData& e) override {
    g_log.push_back("drag " + std::to_string(static_cast<int>(e.position.x)) + "," +
                    std::to_string(static_cast<int>(e.position.y)));
  }
  void OnEndDrag(PointerEventData&) override { g_log.push_back("end"); }
};

// A 1000 × 1000 window drawn 1:1: the game is the 562 × 1000 column at x 219,
// so window point (219 + x, 1000 - y) is screen point (x, y).
class Translation : public ::testing::Test {
 protected:
  Translation() : runtime_(Options()) {
    g_log.clear();
    translator_.SetMapping(sdl::ScreenMapping::For(1000, 1000, 1000, 1000));
    // A 200 × 200 target centred at screen (281, 500).
    engine::GameObject& o = runtime_.scene().CreateObject("Target");
    o.transform().anchorMin = o.transform().anchorMax = {0, 0};
    // Positions and sizes are in canvas units, so dividing by the canvas scale gives a target of
    // 200 screen pixels: x 181 to 381, y 400 to 600.
    o.transform().anchoredPosition = Vec2{281, 500} / runtime_.scene().canvasScale();
    o.transform().sizeDelta = Vec2{200, 200} / runtime_.scene().canvasScale();
    o.AddComponent<engine::Image>();
    o.AddComponent<Probe>();
    runtime_.Frame(1.0 / 60);
  }
  static engine::Runtime::Options Options() {
    engine::Runtime::Options o;
    o.screen = {562, 1000};
    return o;
  }

  AppAction Feed(const SDL_Event& e) { return translator_.Translate(e, runtime_.input()); }
  // SDL keeps motion and button data in different members of the event union, so each is filled in
  // separately; any type but motion is sent as a left-button event.
  void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Feed(e);
  }
  // nx and ny are fractions of the window with y down: (0.5, 0.5) is window point (500, 500),
  // screen point (281, 500), the centre of the target.
  void Finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    Feed(e);
  }
  AppAction Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return Feed(e);
  }
  void Frame() { runtime_.Frame(1.0 / 60); }

  engine::Runtime runtime_;
  sdl::EventTranslator translator_;
};

// Window (500, 500) becomes screen (281, 500), and (520, 480) becomes (301, 520). The release is
// still on the target, yet no click is logged, since the press has turned into a drag.
TEST_F(Translation, MousePressMoveReleaseIsADragInScreenPixels) {
  Mouse(SDL_MOUSEBUTTONDOWN, 219 + 281, 500);
  Frame();
  Mouse(SDL_MOUSEMOTION, 219 + 301, 480);  // 20 right, 20 down in the window: y falls on screen
  Frame();
  Mouse(SDL_MOUSEBUTTONUP, 219 + 301, 480);
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"down mouse", "begin", "drag 301,520", "up mouse", "end"}));
  EXPECT_FALSE(runtime_.input().GetMouseButton(0));
}

TEST_F(Translation, PressOutsideTheColumnMissesTheGame) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 500);  // on the left bar
  Mouse(SDL_MOUSEBUTTONUP, 100, 500);
  Frame();
  EXPECT_TRUE(g_log.empty());
}

TEST_F(Translation, TouchArrivesOnceAsATouchNotAlsoAsAMouseClick) {
  // SDL follows each finger event with a synthetic mouse event.
  Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
  // SDL_TOUCH_MOUSEID tells the translator that this event was made from a touch. If it got
  // through, the log would also hold "down mouse".
  Mouse(SDL_MOUSEBUTTONDOWN, 500, 500, SDL_TOUCH_MOUSEID);
  Frame();
  EXPECT_EQ(runtime_.input().touchCount(), 1);
  Finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
  Mouse(SDL_MOUSEBUTTONUP, 500, 500, SDL_TOUCH_MOUSEID);
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"down touch0", "up touch0", "click touch0"}));
  EXPECT_EQ(runtime_.input().touchCount(), 0);
}

// Finger 1001 takes id 0 and 1002 takes id 1; lifting 1001 frees 0 for 1003. All four events fall
// in one frame and still reach the probe in the order they came.
TEST_F(Translation, FingersGetSmallIdsThatAreReusedWhenFree) {
  Finger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f);
  Finger(SDL_FINGERDOWN, 1002, 0.52f, 0.5f);
  Finger(SDL_FINGERUP, 1001, 0.5f, 0.5f);
  Finger(SDL_FINGERDOWN, 1003, 0.5f, 0.52f);
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"down touch0", "down touch1", "up touch0", "click touch0", "down touch0"}));
  EXPECT_EQ(runtime_.input().touchCount(), 2);
}

// The translator remembers that it has paused, so a second cause of the same state gives None:
// minimising after the focus is lost, or gaining the focus after a restore.
TEST_F(Translation, LifecycleEventsBecomeSingleNotices) {
  EXPECT_EQ(Window(SDL_WINDOWEVENT_FOCUS_LOST), AppAction::Pause);
  EXPECT_EQ(Window(SDL_WINDOWEVENT_MINIMIZED), AppAction::None);  // already paused
  EXPECT_EQ(Window(SDL_WINDOWEVENT_RESTORED), AppAction::Resume);
  EXPECT_EQ(Window(SDL_WINDOWEVENT_FOCUS_GAINED), AppAction::None);
  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  EXPECT_EQ(Feed(bg), AppAction::Pause);
  bg.type = SDL_APP_DIDENTERFOREGROUND;
  EXPECT_EQ(Feed(bg), AppAction::Resume);
  EXPECT_EQ(Window(SDL_WINDOWEVENT_SIZE_CHANGED), AppAction::Resized);
  EXPECT_EQ(Window(SDL_WINDOWEVENT_CLOSE), AppAction::Quit);
}

TEST_F(Translation, KeysReachTheEngineAndF11TogglesFullScreen) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_F1, SDLK_F2}) {
    e.key.keysym.sym = k;
    EXPECT_EQ(Feed(e), AppAction::None);
  }
  e.key.keysym.sym = SDLK_F11;
  EXPECT_EQ(Feed(e), AppAction::ToggleFullscreen);
  e.key.repeat = 1;  // a held key does not toggle again
  EXPECT_EQ(Feed(e), AppAction::None);
  Frame();
  EXPECT_TRUE(runtime_.input().GetKeyDown(engine::Key::Escape));
  EXPECT_TRUE(runtime_.input().GetKeyDown(engine::Key::F1)) << "the debug panel's key";
  EXPECT_TRUE(runtime_.input().GetKeyDown(engine::Key::F2)) << "the log panel's key";
}

TEST_F(Translation, TypingGoesToTheFocusedFieldOnly) {
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  SDL_strlcpy(typed.text.text, "Кот", sizeof typed.text.text);
  Feed(typed);  // no field has the focus: dropped

  engine::GameObject& o = runtime_.scene().CreateObject("Field");
  auto* field = o.AddComponent<engine::InputField>();
  std::string ended;
  field->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
  field->ActivateInputField();
  Feed(typed);
  Feed(typed);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_BACKSPACE;
  key.key.repeat = 1;  // held Backspace repeats
  Feed(key);
  // Two inserts make КотКот, and Backspace removes one whole letter, which is two bytes in UTF-8.
  // No Frame has run since: the field changes during Feed itself.
  EXPECT_EQ(field->text(), "КотКо");
  key.key.keysym.sym = SDLK_RETURN;
  key.key.repeat = 0;
  Feed(key);
  EXPECT_EQ(ended, "КотКо");
}

}  // namespace
