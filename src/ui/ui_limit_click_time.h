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

  static void Describe(TypeBuilder<UILimitClickTime>& t);

 protected:
  void OnFirstRun() override;
  void OnEnabled() override;

 private:
  bool holding_ = false;  // the click area is off because of us
};
