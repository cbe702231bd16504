#pragma once
// Builds a new player's cat from a cat kind.
#include <memory>

#include "game/data/UserModels.h"

class CatModelsFactory {
 public:
  // A new cat of the kind, with one requirement entry per need of the kind, each
  // at count 0 (nothing given yet). cat_uniq_id is 1 until the cat is stored.
  static std::shared_ptr<CatModel> GetCatModelById(int catId);
};
