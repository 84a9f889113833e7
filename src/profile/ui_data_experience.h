#pragma once
// Shows the player's experience against the current rank's requirement (slider and "Exp: a/b")
// while enabled, and follows OnChangedExperience.
#include "engine/callback.h"
#include "engine/ref.h"
#include "engine/component.h"

class Label;
class Slider;
template <class T>
class TypeBuilder;

class UiDataExperience : public Component {
 public:
  Ref<Slider> expSlider;
  Ref<Label> expText;

  void UpdateExperience(int value);

  static void Describe(TypeBuilder<UiDataExperience>& t);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Subscription subscription_;
};
