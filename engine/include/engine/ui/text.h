#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/i18n/strings.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// UTF-8 text in its rectangle. With richText, "<size=N>…</size>" sets the size
// of a run; "\n" breaks lines, and so do "\r\n" and a lone "\r".
//
// A text a player reads names a key of the string table (engine/i18n): `key`
// in a scene file, SetKey / SetPlural / SetRecordText from code. `text` then
// holds the key's text in the current language, and SwitchLanguage redraws it;
// code that writes `text` itself (a number, a name) takes the text off the key.
//
// A text that does not fit its rectangle at `fontSize` (more lines than the
// height holds, or a word wider than the width) is drawn smaller, one pixel
// step at a time, down to `minFontSize` (0: half of fontSize); below that it
// is drawn at the minimum. `bestFit` false keeps the size as set.
class Text : public Graphic {
  ENGINE_COMPONENT(Text)
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 40;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool richText = true;
  bool bold = false;
  bool bestFit = true;
  int minFontSize = 0;

  std::string key;                   // the string table's key, or empty
  TextArgs args;                     // its placeholders' values
  std::optional<long long> count;    // the count that picks a plural form
  std::string recordText;            // a configuration's own text for the key

  void SetKey(std::string k, TextArgs a = {});
  void SetPlural(std::string k, long long n, TextArgs a = {});
  // A configuration record's text (a city's title) under its record's key.
  void SetRecordText(std::string k, std::string configText);
  // The key's text in `language`.
  std::string Resolved(std::string_view language) const;
  // Redraws a keyed text after a change of language from `from`: a text still
  // showing its key's text in `from` (or nothing) takes the current one.
  void Relocalize(std::string_view from);
  int MinimumFontSize() const { return minFontSize > 0 ? std::min(minFontSize, fontSize) : (fontSize + 1) / 2; }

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
    f("bestFit", &Text::bestFit);
    f("minFontSize", &Text::minFontSize);
    f("key", &Text::key);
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
