#pragma once
// The string table's keys for configuration records: a record's text (a
// city's title) is shown from the table under its record's id, with the
// configuration's own text where the table has none (engine::Text::SetRecordText).
#include <string>

#include "engine/ui/text.h"

inline std::string CityTitleKey(int cityId) { return "config.city." + std::to_string(cityId) + ".title"; }

// A star total: a bare number written the language's way ("1,234" in English),
// redrawn when the language changes.
inline void SetNumberText(engine::Text* text, long long n) {
  if (text) text->SetKey("common.number", {engine::TextArg::Number("n", n)});
}
