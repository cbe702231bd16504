/*
 * Keeps a list of cities beside the base store and hands out city copies with the star price
 * filled in.
 */
#include "game/data/ConfigCitiesContainer.h"

void ConfigCitiesContainer::SetModels(const RecordList<CityModel>& records) {
  Base::SetModels(records);
  // Must follow the base call, which supplies the models.
  citiesModelsList_ = GetModels();
}

std::shared_ptr<CityModel> ConfigCitiesContainer::GetCityConfigById(int id) const {
  auto stored = Find(id);
  if (!stored) return nullptr;
  auto city = std::make_shared<CityModel>();
  city->id = stored->id;
  city->title = stored->title;
  city->need_stars = stored->need_stars;
  city->levels_ids = stored->levels_ids;
  // City 3 gets 3 * 220 - 220 = 440; city 1 stays at 0.
  if (city->need_stars == 0)
    city->need_stars = id * CatsConfig::Map::STARS_NEEDED_TO_UNLOCK_NEXT_CITY - CatsConfig::Map::STARS_NEEDED_TO_UNLOCK_NEXT_CITY;
  return city;
}
