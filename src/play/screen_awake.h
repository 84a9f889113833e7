#pragma once
// Keeps the screen on while any ScreenAwake runs: the phone lies on the table through a whole game,
// and the timer and die panels come and go on their own.
#include "engine/component.h"
#include "engine/registry.h"

class ScreenAwake : public Component {
 public:
  static void Describe(TypeBuilder<ScreenAwake>&) {}
  static int Running() { return running_; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  static inline int running_ = 0;
};
