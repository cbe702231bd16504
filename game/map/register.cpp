/*
 * Adds the map's types to the engine's type registry, one call per type; a new map component that
 * scene files name needs its own line here.
 */
#include "game/map/register.h"

#include "engine/object/type_info.h"
#include "game/map/CityCardController.h"
#include "game/map/CityPreviewController.h"
#include "game/map/LockBroke.h"
#include "game/map/MapScreen.h"
#include "game/map/MapScroller.h"
#include "game/map/PageSwiper.h"

void RegisterMapTypes() {
  engine::TypeRegistry::Add<MapScreen>();
  engine::TypeRegistry::Add<MapScroller>();
  engine::TypeRegistry::Add<LockBroke>();
  engine::TypeRegistry::Add<CityPreviewController>();
  engine::TypeRegistry::Add<PageSwiper>();
  engine::TypeRegistry::Add<CityCardController>();
}
