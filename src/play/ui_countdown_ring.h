#pragma once
// The countdown's ring around its number: full until a countdown starts, then draining with every
// second counted, down to empty at 0. Each change slides over most of a second, so the ring drains
// steadily rather than in jumps. A countdown paused keeps the ring where it is.
#include "engine/component.h"
#include "engine/registry.h"

class CounterManager;
class Sprite;

class UiCountdownRing : public Component {
 public:
  Ref<CounterManager> countdown;
  Ref<Sprite> ring;  // drawn with a radial fill
  float slideSeconds = 0.9f;

  static void Describe(TypeBuilder<UiCountdownRing>& t);

 protected:
  void OnEnabled() override;
  void OnFrame() override;

 private:
  float Target();
  int start_ = 0;  // the value the running (or last) countdown started from; 0: none yet
  bool counting_ = false;
  float from_ = 1, to_ = 1;
  double slideStart_ = 0;
};
