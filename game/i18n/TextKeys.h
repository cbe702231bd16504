#pragma once
// The string table's keys for configuration records: a record's text (a
// city's title) is shown from the table under its record's id, with the
// configuration's own text where the table has none (engine::Text::SetRecordText).
#include <string>

inline std::string CityTitleKey(int cityId) { return "config.city." + std::to_string(cityId) + ".title"; }
