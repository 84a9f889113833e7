#pragma once
// Keeps a button from being clicked again for `_chickInterval` seconds of game time.
#include "engine/component.h"
#include "engine/registry.h"

class ClickArea;

class UILimitClickTime : public Component {
 public:
  float _chickInterval = 1;
  Ref<ClickArea> _boxCollider;

  void OnClick();
  // True while the click area is off because of the last click (the button shows as held).
  bool Holding() const { return holding_; }

  static void Describe(TypeBuilder<UILimitClickTime>& t);

 protected:
  void OnFirstRun() override;
  void OnEnabled() override;

 private:
  bool holding_ = false;  // the click area is off because of us
};
