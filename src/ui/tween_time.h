#pragma once
// Animates a number from `from` to `to` and shows it on the label of its object as a clock time
// ("01:02:03").
#include <string>

#include "engine/ref.h"
#include "toolkit/tween.h"

class Label;

class TweenTime : public Tween {
 public:
  float from = 1;
  float to = 1;
  bool mCached = false;
  Ref<Label> mLable;

  float value();
  void SetValue(float v);
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;
  static std::string getTimeFormat(float t);

  static void Describe(TypeBuilder<TweenTime>& t);

 protected:
  void OnUpdate(float factor, bool isFinished) override;

 private:
  void Cache();
};
