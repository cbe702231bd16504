/*
 * Sizes an image to its sprite, splits rich text into runs of one font size, and presses buttons
 * that are allowed to respond.
 */
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

void Image::SetNativeSize() {
  if (sprite) transform().SetSize(sprite->size());
}

std::vector<Text::Run> Text::ParseRuns(const std::string& text, int baseSize, bool richText) {
  std::vector<Run> runs;
  // A stack with the base size at the bottom. With base 20, "a<size=30>b</size>c" gives a at 20, b
  // at 30 and c at 20.
  std::vector<int> sizes{baseSize};
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) runs.push_back({cur, sizes.back()});
    cur.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    if (richText && text.compare(i, 6, "<size=") == 0) {
      std::size_t close = text.find('>', i);
      if (close != std::string::npos) {
        std::string num = text.substr(i + 6, close - i - 6);
        bool digits = !num.empty() && num.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
          // Flushed before the push, since flush gives the collected text the size on top. A tag
          // without a plain number falls through and shows as text.
          flush();
          sizes.push_back(std::stoi(num));
          i = close + 1;
          continue;
        }
      }
    }
    if (richText && text.compare(i, 7, "</size>") == 0 && sizes.size() > 1) {
      flush();
      sizes.pop_back();
      i += 7;
      continue;
    }
    if (text[i] == '\r') {
      // A carriage return is no glyph: "\r\n" and a lone "\r" break the line.
      cur.push_back('\n');
      i += text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
      continue;
    }
    cur.push_back(text[i++]);
  }
  flush();
  return runs;
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

// The checks sit here so that presses made from code obey them too; one non-interactable group
// among the ancestors is enough to refuse.
void Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return;
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->interactable) return;
  onClick.Invoke();
}

}  // namespace engine
