#pragma once
// A one-line text entry. A click focuses it (while interactable); the front end
// sends the typed text to the focused field through the static hooks
// AppendText / Backspace / Submit (SDL text input and keys on the desktop, the
// on-screen keyboard on phones, which it shows while Focused() is set). The
// text is shown in textComponent; the placeholder is shown while it is empty.
//
// The text always obeys the field's rules, however it was set: one line (no
// control characters), at most characterLimit code points, and for the number
// types only what makes a number ("-" first, digits, one "." for decimals).
// Editing ends (onEndEdit) on Submit, when another field takes the focus, on
// DeactivateInputField and when the field is hidden.
#include <string>
#include <string_view>

#include "engine/input/pointer.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace engine {

class InputField : public Behaviour, public IPointerClickHandler {
  ENGINE_COMPONENT(InputField)
 public:
  enum class ContentType { Standard = 0, IntegerNumber = 2, DecimalNumber = 3 };

  bool interactable = true;
  Ref<Text> textComponent;
  Ref<GameObject> placeholder;
  int characterLimit = 0;  // in code points; 0: no limit
  ContentType contentType = ContentType::Standard;
  // Raised with the text whenever it changes (not by SetTextWithoutNotify).
  UIEvent<const std::string&> onValueChanged;
  // Raised with the text when editing ends.
  UIEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(std::string_view utf8) { Set(utf8, true); }
  void SetTextWithoutNotify(std::string_view utf8) { Set(utf8, false); }

  bool isFocused() const { return Focused() == this; }
  // Takes the focus (ending another field's editing); nothing unless interactable.
  void ActivateInputField();
  // Ends editing if this field has the focus.
  void DeactivateInputField();

  // The front end's hooks: they act on the field that has the focus, if any.
  static InputField* Focused();
  static void AppendText(std::string_view utf8);
  static void Backspace();
  static void Submit();

  void OnEnable() override;
  void Start() override { UpdateVisuals(); }  // also for code that wires the parts after adding
  void OnDisable() override;
  void OnPointerClick(PointerEventData& e) override;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("interactable", &InputField::interactable);
    f("textComponent", &InputField::textComponent);
    f("placeholder", &InputField::placeholder);
    f("characterLimit", &InputField::characterLimit);
    f("contentType", &InputField::contentType);
    f("text", &InputField::text_);
  }

 private:
  // `base` followed by as much of `added` as the rules allow.
  std::string Filter(std::string base, std::string_view added) const;
  void Set(std::string_view utf8, bool notify);
  void Commit(std::string next, bool notify);
  void UpdateVisuals();

  std::string text_;
};

}  // namespace engine
