#pragma once
// Scrolls the image of its object's texture widget; offsets follow game time since start-up.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

class Image;

class ScrollTexture : public Component {
 public:
  Image* texture = nullptr;
  float scrollSpeedX = 0.5f;
  float scrollSpeedY = 0.5f;
  float offsetx = 0;
  float offsety = 0;
  Rect recto{0, 0, 0, 0};

  static void Describe(TypeBuilder<ScrollTexture>& t);

 protected:
  void OnFirstRun() override;
  void OnFrame() override;
};
