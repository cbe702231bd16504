#include "engine/ui/slider.h"

#include <cmath>

namespace engine {

void Slider::SetRange(float min, float max) {
  minValue_ = min;
  maxValue_ = max;
  Set(value_, true);
  UpdateVisuals();  // the same value may sit elsewhere in the new range
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  if (maxValue_ == minValue_) return 0;
  return Clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}

float Slider::ClampValue(float v) const {
  // A reversed range (min above max) still clamps between the two ends.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  v = ClampValue(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::OnEnable() {
  // A value read from a scene file has not been clamped yet.
  value_ = ClampValue(value_);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  auto at = [axis](Vec2& v) -> float& { return axis == 0 ? v.x : v.y; };
  if (GameObject* fill = fillRect.get()) {
    RectTransform& rt = fill->transform();
    at(rt.anchorMin) = reversed ? 1 - t : 0;
    at(rt.anchorMax) = reversed ? 1 : t;
  }
  if (GameObject* handle = handleRect.get()) {
    RectTransform& rt = handle->transform();
    at(rt.anchorMin) = at(rt.anchorMax) = reversed ? 1 - t : t;
  }
}

}  // namespace engine
