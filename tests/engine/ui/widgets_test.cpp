// Slider, Toggle, InputField and the text's line breaks.
#include <gtest/gtest.h>

#include "support/ui_box.h"

#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

using engine::GameObject;
using engine::HeadlessRunner;
using engine::InputField;
using engine::Slider;
using engine::Toggle;
using engine::Vec2;

namespace {

using test::Box;

TEST(Slider, FillFollowsTheValueInItsRangeAndChangesAreReported) {
  HeadlessRunner r;
  GameObject& bar = r.scene().CreateObject("Bar");
  GameObject& fill = r.scene().CreateObject("Fill", &bar);
  auto* s = bar.AddComponent<Slider>();
  s->fillRect = &fill;
  std::vector<float> heard;
  s->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  // The starting value lies below the new range and is raised to 10, which already counts as a
  // change and makes the first report.
  s->SetRange(10, 20);
  s->SetValue(12.5f);
  // (12.5 - 10) / (20 - 10) = 0.25: the share is measured from the lower bound and not from zero.
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.25f);
  EXPECT_FLOAT_EQ(fill.transform().anchorMin.x, 0);
  EXPECT_FLOAT_EQ(fill.transform().anchorMax.x, 0.25f);
  s->SetValue(99);
  EXPECT_FLOAT_EQ(s->value(), 20);
  EXPECT_FLOAT_EQ(fill.transform().anchorMax.x, 1);
  s->SetValue(25);  // clamps to the same value: no report
  // Silent towards listeners only: the fill still moves, to (15 - 10) / 10 = 0.5.
  s->SetValueWithoutNotify(15);
  EXPECT_FLOAT_EQ(fill.transform().anchorMax.x, 0.5f);
  s->SetNormalizedValue(3.0f / 7);  // a progress bar: 3 of 7
  EXPECT_NEAR(s->value(), 10 + 30.0f / 7, 1e-5);
  ASSERT_EQ(heard.size(), 4u);  // 10 (into the new range), 12.5, 20, 10+30/7
  EXPECT_FLOAT_EQ(heard[1], 12.5f);
  EXPECT_FLOAT_EQ(heard[2], 20);
}

TEST(Slider, DirectionDecidesWhichAnchorsTheFillMoves) {
  struct Case {
    Slider::Direction direction;
    Vec2 anchorMin, anchorMax;  // of a fill that starts with anchors (0.5, 0.5)
  };
  // The value sets the fill's extent along one axis, and the other axis keeps its 0.5. The
  // reversed directions start from the far edge, so a quarter runs from 1 - 0.25 = 0.75 to 1.
  const Case cases[] = {
      {Slider::Direction::LeftToRight, {0, 0.5f}, {0.25f, 0.5f}},
      {Slider::Direction::RightToLeft, {0.75f, 0.5f}, {1, 0.5f}},
      {Slider::Direction::BottomToTop, {0.5f, 0}, {0.5f, 0.25f}},
      {Slider::Direction::TopToBottom, {0.5f, 0.75f}, {0.5f, 1}},
  };
  for (const Case& c : cases) {
    HeadlessRunner r;
    GameObject& bar = r.scene().CreateObject("Bar");
    GameObject& fill = r.scene().CreateObject("Fill", &bar);
    auto* s = bar.AddComponent<Slider>();
    s->fillRect = &fill;
    // Chosen before SetValue(), which is the call that places the fill.
    s->direction = c.direction;
    s->SetValue(0.25f);
    EXPECT_EQ(fill.transform().anchorMin, c.anchorMin) << int(c.direction);
    EXPECT_EQ(fill.transform().anchorMax, c.anchorMax) << int(c.direction);
  }
}

TEST(Toggle, AClickFlipsItAndItsTickUnlessInteractionIsOff) {
  HeadlessRunner r;
  GameObject& box = Box(r, "Check", {300, 300});
  GameObject& tick = r.scene().CreateObject("Tick", &box);
  auto* t = box.AddComponent<Toggle>();
  t->graphic = &tick;
  std::vector<bool> heard;
  t->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  r.Step();
  EXPECT_FALSE(tick.activeSelf()) << "off at start: the tick is hidden";
  r.Tap({300, 300});
  EXPECT_TRUE(t->isOn());
  EXPECT_TRUE(tick.activeSelf());
  r.Tap({300, 300});
  EXPECT_FALSE(t->isOn());
  EXPECT_FALSE(tick.activeSelf());
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  // Interaction is switched off in two ways, one at a time: by the toggle's own flag, then by a
  // group on the same object. The flag is restored in between so that the second tap tests the
  // group alone.
  t->interactable = false;
  r.Tap({300, 300});
  t->interactable = true;
  box.AddComponent<engine::CanvasGroup>()->interactable = false;
  r.Tap({300, 300});
  EXPECT_FALSE(t->isOn());
  // Code may still set the state while clicks are refused, and the tick follows.
  t->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(tick.activeSelf());
  // Two taps that both got through would leave the toggle off again, so isOn() alone could miss
  // them. The count of reports would not.
  EXPECT_EQ(heard.size(), 2u);
}

struct FieldFixture {
  // Declared before the runner: the field reports its last edit while the
  // scene is torn down, so the logs must outlive it.
  std::vector<std::string> changed, ended;
  HeadlessRunner r;
  // Members are initialised in the order of their declaration, and each one here uses those above
  // it: the box needs the runner, the label and the hint need the box.
  GameObject& box = Box(r, "Field", {300, 300});
  GameObject& label = r.scene().CreateObject("Text", &box);
  GameObject& hint = r.scene().CreateObject("Placeholder", &box);
  InputField* field = box.AddComponent<InputField>();
  FieldFixture() {
    // The text and the placeholder are connected before the first frame runs.
    field->textComponent = label.AddComponent<engine::Text>();
    field->placeholder = &hint;
    field->onValueChanged.AddListener([this](const std::string& s) { changed.push_back(s); });
    field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
    r.Step();
  }
  // Reads what the label displays, which is separate from the field's own text() and could fall
  // out of step with it.
  std::string shown() const { return label.GetComponent<engine::Text>()->text; }
};

TEST(InputField, AClickFocusesItAndTypedTextIsShownUntilSubmit) {
  FieldFixture f;
  // The typing calls are static and go to whichever field has the focus, so without one the text
  // is dropped.
  InputField::AppendText("ignored");  // nothing has the focus
  EXPECT_EQ(f.field->text(), "");
  f.r.Tap({300, 300});
  ASSERT_EQ(InputField::Focused(), f.field);
  InputField::AppendText("Кот");
  InputField::AppendText("ик");
  EXPECT_EQ(f.shown(), "Котик");
  EXPECT_FALSE(f.hint.activeSelf());
  InputField::Backspace();  // a whole two-byte letter
  // Dropping a single byte would leave half a letter at the end and break the UTF-8 text.
  EXPECT_EQ(f.field->text(), "Коти");
  InputField::Submit();
  EXPECT_EQ(InputField::Focused(), nullptr);
  EXPECT_EQ(f.ended, (std::vector<std::string>{"Коти"}));
  // One report per edit, not per letter: "Кот" arrives in a single call and is heard once.
  // Submitting adds no change.
  EXPECT_EQ(f.changed, (std::vector<std::string>{"Кот", "Котик", "Коти"}));
  InputField::AppendText("!");
  EXPECT_EQ(f.field->text(), "Коти");

  f.field->SetText("");
  EXPECT_TRUE(f.hint.activeSelf()) << "the placeholder is back when empty";
}

TEST(InputField, TextKeepsToTheLimitTheTypeAndOneLine) {
  struct Case {
    InputField::ContentType type;
    int limit;
    const char* typed;
    const char* expect;
  };
  // A limit of 0 means no limit. Line breaks and tabs are dropped without ending the edit. A whole
  // number takes a minus only at its start, so "-12a3-4.5" loses the letter, the second minus and
  // the point; a decimal keeps its first point only.
  const Case cases[] = {
      {InputField::ContentType::Standard, 3, "абвг", "абв"},  // code points, not bytes
      {InputField::ContentType::Standard, 0, "a\nb\tc", "abc"},
      {InputField::ContentType::IntegerNumber, 0, "-12a3-4.5", "-12345"},
      {InputField::ContentType::DecimalNumber, 0, "3.1.4", "3.14"},
      {InputField::ContentType::IntegerNumber, 2, "1234", "12"},
  };
  for (const Case& c : cases) {
    FieldFixture f;
    f.field->contentType = c.type;
    f.field->characterLimit = c.limit;
    f.field->ActivateInputField();
    for (const char* p = c.typed; *p;) {  // typed one code point at a time
      // Bytes of the form 10xxxxxx continue a UTF-8 code point, so q moves on to the next lead
      // byte. "абвг" is sent as four pieces of two bytes each, and no piece holds half a letter.
      const char* q = p + 1;
      while (*q && (static_cast<unsigned char>(*q) & 0xC0) == 0x80) ++q;
      InputField::AppendText(std::string_view(p, q - p));
      p = q;
    }
    EXPECT_EQ(f.field->text(), c.expect) << c.typed;
    // The same text set in one call must come out the same, so the filters and the limit cannot
    // depend on typing alone.
    f.field->SetText(c.typed);
    EXPECT_EQ(f.field->text(), c.expect) << "set by code: " << c.typed;
  }
}

TEST(InputField, EditingEndsWhenAnotherFieldTakesFocusOrTheFieldIsHidden) {
  FieldFixture f;
  GameObject& other = Box(f.r, "Other", {300, 600});
  auto* second = other.AddComponent<InputField>();
  f.r.Step();
  f.r.Tap({300, 300});
  InputField::AppendText("12");
  f.r.Tap({300, 600});
  EXPECT_EQ(InputField::Focused(), second);
  // Only the first field has listeners, so this log shows its edits ending and says nothing about
  // the second field.
  EXPECT_EQ(f.ended, (std::vector<std::string>{"12"}));
  f.field->ActivateInputField();
  f.box.SetActive(false);
  EXPECT_EQ(InputField::Focused(), nullptr);
  // Hiding reports the end of the edit even though nothing was typed since the field was focused
  // again.
  EXPECT_EQ(f.ended.size(), 2u);

  // Nothing has the focus at this point, so a null result after the tap means that the field
  // refused it.
  second->interactable = false;
  f.r.Tap({300, 600});
  EXPECT_EQ(InputField::Focused(), nullptr);
}

// Scene files bind the widgets by name, and the values they set are in force
// once the objects wake: the tick shown, the fill placed, the text checked.
TEST(TextRuns, CarriageReturnsBreakLinesAndAreNoGlyphs) {
  // Log texts end their lines with "\r\n": no run may carry a bare "\r".
  const auto runs = engine::Text::ParseRuns("Error: a\r\nTrace: b\rc<size=10>\r\n</size>", 20);
  // "\r\n" becomes one "\n" and a lone "\r" becomes one too. The text is split where the size
  // changes, and nothing follows the closing tag, so no empty third run may appear.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "Error: a\nTrace: b\nc");
  EXPECT_EQ(runs[1].text, "\n");
  EXPECT_EQ(runs[1].size, 10);
}

TEST(WidgetTypes, LoadFromSceneFilesAndApplyTheirValuesOnWaking) {
  HeadlessRunner r;
  // The components name objects that come later in the text, so references can be resolved only
  // once the children exist. "Content:Text" picks a component on the named object.
  GameObject& o = engine::SceneLoader::LoadObjectText(r.scene(), R"({"name": "Panel", "components": [
      {"type": "ScrollRect", "content": "Content", "vertical": false, "movementType": 1},
      {"type": "Toggle", "isOn": true, "graphic": "Tick"},
      {"type": "Slider", "maxValue": 4, "value": 3, "fillRect": "Fill"},
      {"type": "InputField", "characterLimit": 4, "text": "abcdef", "textComponent": "Content:Text"}],
    "children": [
      {"name": "Content", "components": [
        {"type": "HorizontalLayoutGroup", "spacing": 30, "padding": {"left": 10, "top": 5}, "childAlignment": 4},
        {"type": "ContentSizeFitter", "horizontalFit": 2}, {"type": "Text"}]},
      {"name": "Tick", "active": false},
      {"name": "Fill"}]})", "panel.json");
  GameObject* content = o.Find("Content");
  auto* scroll = o.GetComponent<engine::ScrollRect>();
  EXPECT_EQ(scroll->content.get(), content);
  EXPECT_FALSE(scroll->vertical);
  // The scene text stores enum values as numbers: 1 here, 4 for the alignment and 2 for the fit.
  // Reordering the enumerators would change what such scenes mean.
  EXPECT_EQ(scroll->movementType, engine::ScrollRect::MovementType::Elastic);
  // Saved as inactive, so the toggle must have switched it on while waking.
  EXPECT_TRUE(o.Find("Tick")->activeSelf());
  // 3 / 4 = 0.75. The value has to be checked against the loaded maximum; cut to the default range
  // of 0 to 1 it would give a quarter.
  EXPECT_FLOAT_EQ(o.Find("Fill")->transform().anchorMax.x, 0.75f);
  // The limit applies to loaded text as well, and the shortened text has already reached the label
  // without a frame being run.
  EXPECT_EQ(content->GetComponent<engine::Text>()->text, "abcd");
  auto* row = content->GetComponent<engine::HorizontalLayoutGroup>();
  EXPECT_EQ(row->padding.left + row->padding.top, 15);
  EXPECT_EQ(row->childAlignment, engine::TextAnchor::MiddleCenter);
  EXPECT_EQ(content->GetComponent<engine::ContentSizeFitter>()->horizontalFit,
            engine::ContentSizeFitter::FitMode::PreferredSize);
}

}  // namespace
