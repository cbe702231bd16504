#pragma once
#include <memory>

#include "engine/res/resources.h"
#include "engine/ui/graphic.h"

namespace engine {

// A sprite in its rectangle, tinted by its colour, optionally filled: a
// horizontal fill shows the part from the origin side up to fillAmount; a
// radial fill a pie slice of fillAmount × 360 degrees.
class Image : public Graphic {
  ENGINE_COMPONENT(Image)
 public:
  enum class Type { Simple = 0, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };

  std::shared_ptr<Sprite> sprite;
  Type imageType = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // horizontal: 0 left, 1 right; radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v) { fillAmount_ = Clamp01(v); }
  // Sets the rectangle to the sprite's natural size.
  void SetNativeSize();

  template <class Self>
  static void Describe(Fields<Self>& f) {
    Graphic::Describe(f);
    f("sprite", &Image::sprite);
    f("imageType", &Image::imageType);
    f("fillMethod", &Image::fillMethod);
    f("fillOrigin", &Image::fillOrigin);
    f("fillClockwise", &Image::fillClockwise);
    f("fillAmount", &Image::fillAmount_);
    f("preserveAspect", &Image::preserveAspect);
  }

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
