#pragma once
// A sprite by name from assets/sprites/NAME.png, tinted by its colour; an empty name is a plain
// box of the colour. `fillAmount` shows only that fraction: from the left (progress bars), or with
// `radial`, clockwise from twelve o'clock (a countdown's ring).
#include <string>

#include "toolkit/widget.h"

class Sprite : public Widget {
 public:
  std::string spriteName;
  float fillAmount = 1;
  float cornerRadius = 0;  // rounded corners for plain boxes, in pixels
  bool radial = false;

  static void Describe(TypeBuilder<Sprite>& t);
};
