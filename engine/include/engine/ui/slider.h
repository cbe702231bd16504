#pragma once
// A bar showing a value between minValue and maxValue (a progress bar, a
// volume level). The fill object's anchors follow the value along the
// direction: with LeftToRight the fill is anchored from x = 0 to x = the
// normalized value of its parent, so its rectangle covers that part of the
// track (give it sizeDelta.x = 0 to cover it exactly). A handle, when set, sits
// at the value (its min and max anchors both there). The slider does not take
// pointer input.
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Slider : public Behaviour {
  ENGINE_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Ref<GameObject> fillRect;
  Ref<GameObject> handleRect;
  Direction direction = Direction::LeftToRight;
  // Raised with the new value whenever it changes (not by the *WithoutNotify setters).
  UIEvent<float> onValueChanged;

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  // The range; the value is clamped (and rounded) into it again.
  void SetRange(float min, float max);
  void SetWholeNumbers(bool whole);

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }

  // 0 at minValue, 1 at maxValue (0 when the range is empty).
  float normalizedValue() const;
  void SetNormalizedValue(float t) { Set(Lerp(minValue_, maxValue_, Clamp01(t)), true); }

  void OnEnable() override;
  void Start() override { UpdateVisuals(); }  // also for code that sets the fill after adding

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("fillRect", &Slider::fillRect);
    f("handleRect", &Slider::handleRect);
    f("direction", &Slider::direction);
    f("minValue", &Slider::minValue_);
    f("maxValue", &Slider::maxValue_);
    f("wholeNumbers", &Slider::wholeNumbers_);
    f("value", &Slider::value_);
  }

 private:
  float ClampValue(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace engine
