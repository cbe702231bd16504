/*
 * Edits one line of UTF-8 text in the field that holds the focus. AppendText, Backspace and Submit
 * act on the single field in FocusSlot and do nothing when it is empty. Set and AppendText pass
 * new text through Filter, and Commit stores it and refreshes the visuals only if it differs.
 */
#include "engine/ui/input_field.h"

#include "engine/ui/canvas.h"

namespace engine {

namespace {

Ref<InputField>& FocusSlot() {
  static Ref<InputField> focused;
  return focused;
}

// A non-interactable group on the object itself or on any ancestor blocks the field.
bool GroupsAllowInteraction(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* g = p->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence starting at s[i], or 0.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xD0 starts two bytes, while a lone continuation byte such as
  // 0x90 matches no case and gives 0.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if (!IsContinuation(static_cast<unsigned char>(s[i + k]))) return 0;
  return n;
}

std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += !IsContinuation(static_cast<unsigned char>(c));
  return n;
}

}  // namespace

// Existing text in out is kept as it is, even when over the limit. In a decimal field, adding
// "-1.2.3" to nothing gives "-1.23", as the second point is dropped.
std::string InputField::Filter(std::string out, std::string_view added) const {
  std::size_t count = CodePoints(out);
  for (std::size_t i = 0; i < added.size();) {
    std::size_t n = SequenceLength(added, i);
    if (n == 0) {  // a stray byte: dropped
      ++i;
      continue;
    }
    std::string_view cp = added.substr(i, n);
    i += n;
    // The limit counts code points, not bytes; zero or less means no limit.
    if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
    if (n == 1) {
      char c = cp[0];
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;  // one line, no controls
      if (contentType != ContentType::Standard) {
        bool ok = (c >= '0' && c <= '9') || (c == '-' && out.empty()) ||
                  (c == '.' && contentType == ContentType::DecimalNumber && out.find('.') == std::string::npos);
        if (!ok) continue;
      }
    } else if (contentType != ContentType::Standard) {
      continue;
    }
    out.append(cp);
    ++count;
  }
  return out;
}

void InputField::Set(std::string_view utf8, bool notify) { Commit(Filter({}, utf8), notify); }

void InputField::Commit(std::string next, bool notify) {
  if (next == text_) return;
  text_ = std::move(next);
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::UpdateVisuals() {
  if (Text* t = textComponent.get()) t->text = text_;
  if (GameObject* p = placeholder.get()) p->SetActive(text_.empty());
}

void InputField::OnEnable() {
  // A text read from a scene file has not been checked yet.
  text_ = Filter({}, text_);
  UpdateVisuals();
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::ActivateInputField() {
  if (!interactable || !isActiveAndEnabled() || !GroupsAllowInteraction(gameObject()) || isFocused()) return;
  // The old field ends its edit and tells its listeners before this one takes the focus.
  if (InputField* other = Focused()) other->DeactivateInputField();
  FocusSlot().Reset(this);
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  // Released before the event, so a listener that deactivates the field again returns early and
  // onEndEdit does not repeat.
  FocusSlot().Reset();
  onEndEdit.Invoke(text_);
}

InputField* InputField::Focused() { return FocusSlot().get(); }

void InputField::AppendText(std::string_view utf8) {
  if (InputField* f = Focused()) f->Commit(f->Filter(f->text_, utf8), true);
}

void InputField::Backspace() {
  InputField* f = Focused();
  if (!f || f->text_.empty()) return;
  // Dropping the trailing continuation bytes and then the lead byte removes one whole code point,
  // two bytes for a Cyrillic letter.
  std::string next = f->text_;
  while (!next.empty() && IsContinuation(static_cast<unsigned char>(next.back()))) next.pop_back();
  if (!next.empty()) next.pop_back();
  f->Commit(std::move(next), true);
}

void InputField::Submit() {
  if (InputField* f = Focused()) f->DeactivateInputField();
}

}  // namespace engine
