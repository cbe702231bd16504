#pragma once
// The cities of the map, by id and in map order.
#include "game/data/ConfigModels.h"
#include "game/data/ConfigStore.h"
#include "game/data/SingletonBase.h"

class ConfigCitiesContainer : public SingletonBase<ConfigCitiesContainer>,
                              public ConfigStore<CityModel, &CityModel::id> {
 public:
  using Base = ConfigStore<CityModel, &CityModel::id>;

  // Also rebuilds the list; it holds one record per id, like the dictionary.
  void SetModels(const RecordList<CityModel>& records);

  // Null when the city is not configured. Otherwise a fresh copy of the stored
  // record whose need_stars, when 0, is filled with (id - 1) * 220; the stored
  // record itself is never changed.
  std::shared_ptr<CityModel> GetCityConfigById(int id) const;

  // The stored records (not copies), in map order.
  const RecordList<CityModel>& GetCitiesModelsList() const { return citiesModelsList_; }

 private:
  RecordList<CityModel> citiesModelsList_;
};
