#pragma once
// The scanner test world with the scripted image tracking double as the platform's AR tracking.
#include "platform/ar/scripted_image_tracking.h"
#include "scanning/screen_fixture.h"

class ARTest : public ScreenTest {
 protected:
  ARTest() : trackingScope(&tracking) {}
  double Now() const { return rt.engine.Time().GameTime(); }

  ScriptedImageTracking tracking;
  ServiceScope<IImageTracking> trackingScope;
};
