/*
 * Sets the image's uvRect each frame from game time multiplied by speed.
 */
#include "ui/scroll_texture.h"

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "toolkit/image.h"

void ScrollTexture::OnFirstRun() {
  texture = object().GetComponent<Image>();
  recto = {offsetx, offsety, 1, 1};
}

void ScrollTexture::OnFrame() {
  Engine::RequestFrame();
  // Computed from the total time, not added up, so uneven frames cause no drift: at speed 0.5,
  // three seconds give 1.5. Any offset set beforehand is replaced on the first frame.
  offsetx = static_cast<float>(Time().GameTime()) * scrollSpeedX;
  offsety = static_cast<float>(Time().GameTime()) * scrollSpeedY;
  recto = {offsetx, offsety, 1, 1};
  if (texture) texture->uvRect = recto;
}

void ScrollTexture::Describe(TypeBuilder<ScrollTexture>& t) {
  t.Field("scrollSpeedX", &ScrollTexture::scrollSpeedX)
      .Field("scrollSpeedY", &ScrollTexture::scrollSpeedY)
      .Field("offsetx", &ScrollTexture::offsetx)
      .Field("offsety", &ScrollTexture::offsety)
      .Field("recto", &ScrollTexture::recto);
}
