#pragma once
#include <string>
#include <vector>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// UTF-8 text in its rectangle. With richText, "<size=N>…</size>" sets the size
// of a run; "\n" breaks lines, and so do "\r\n" and a lone "\r".
class Text : public Graphic {
  ENGINE_COMPONENT(Text)
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 40;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;
  bool bold = false;

  struct Run {
    std::string text;
    int size;
  };
  // Splits the markup into runs of one size; the tags are removed and line
  // breaks come out as "\n".
  static std::vector<Run> ParseRuns(const std::string& text, int baseSize, bool richText = true);
  std::vector<Run> Runs() const { return ParseRuns(text, fontSize, richText); }

  template <class Self>
  static void Describe(Fields<Self>& f) {
    Graphic::Describe(f);
    f("text", &Text::text);
    f("fontSize", &Text::fontSize);
    f("alignment", &Text::alignment);
    f("richText", &Text::richText);
    f("bold", &Text::bold);
  }
};

// An outline drawn around the text of the same object.
class Outline : public Behaviour {
  ENGINE_COMPONENT(Outline)
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, -1};
  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("effectColor", &Outline::effectColor);
    f("effectDistance", &Outline::effectDistance);
  }
};

}  // namespace engine
