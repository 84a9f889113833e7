#pragma once
// Shows the player's experience against the current rank's requirement (slider and "Exp: a/b")
// while enabled, and follows OnChangedExperience.
#include "engine/ref.h"
#include "profile/profile_display.h"

class Label;
class Slider;
template <class T>
class TypeBuilder;

class UiDataExperience : public ProfileDisplay<int> {
 public:
  Ref<Slider> expSlider;
  Ref<Label> expText;
  void UpdateExperience(int value);

  static void Describe(TypeBuilder<UiDataExperience>& t);

 protected:
  DataPlayerEvent<int>& Announcer(GameDataManager& data) const override { return data.OnChangedExperience; }
  Shown Current(const GameDataManager& data) const override { return data.dataPlayer.experience; }
  void Show(int value) override { UpdateExperience(value); }
};
