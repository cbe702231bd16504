#pragma once
// A city's picture, with an optional overlay (the mask) over it: the lobby's
// city cards, the map's previous-city card and the map's next-city preview use
// it. `cityId` is the picture's index in `previewList` (city id minus 1).
#include <memory>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "engine/res/resources.h"
#include "engine/ui/image.h"

class CityPreviewController : public engine::Behaviour {
  ENGINE_COMPONENT(CityPreviewController)
 public:
  std::vector<std::shared_ptr<engine::Sprite>> previewList;  // index 0: city 1
  engine::Ref<engine::Image> previewImage;
  engine::Ref<engine::GameObject> previewMask;
  int cityId = 0;

  // Stores the picture index; returns this controller so that calls chain.
  CityPreviewController& SetCityId(int cityIdToSet) {
    cityId = cityIdToSet;
    return *this;
  }
  // Shows the picture at index cityId. An index outside the list leaves the
  // picture as it is (with a warning): there is no picture to show.
  void InitializePreview();
  void MaskVisible(bool needMask);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("previewList", &CityPreviewController::previewList);
    f("previewImage", &CityPreviewController::previewImage);
    f("previewMask", &CityPreviewController::previewMask);
    f("cityId", &CityPreviewController::cityId);
  }
};
