/*
 * Puts the picture chosen by index on the image and switches the mask over it, leaving out any
 * part that is not set.
 */
#include "game/map/CityPreviewController.h"

#include <string>

#include "engine/core/log.h"

void CityPreviewController::InitializePreview() {
  // The negative test has to come before the cast to size_t below, which would turn -1 into a huge
  // index.
  if (cityId < 0 || cityId >= static_cast<int>(previewList.size())) {
    engine::Log::Warning("CityPreviewController: no city picture at index " + std::to_string(cityId) + " (" +
                         std::to_string(previewList.size()) + " pictures)");
    return;
  }
  if (previewImage) previewImage->sprite = previewList[static_cast<std::size_t>(cityId)];
}

void CityPreviewController::MaskVisible(bool needMask) {
  if (previewMask) previewMask->SetActive(needMask);
}
