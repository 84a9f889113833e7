#pragma once
// A modal pop-up shown and hidden by its object's tween player, with a "Go" / "Back" callback.
#include <string>

#include "engine/callback.h"
#include "engine/component.h"
#include "engine/registry.h"

class TweenPlayer;

class ModalPanelController : public Component {
 public:
  Ref<TweenPlayer> tweenplayer;
  Callback<std::string> OnNavigate;  // OnModalEvent: subscribed by code

  void TweenForward();
  void TweenReverse();
  void Navigate();
  void Back();

  static void Describe(TypeBuilder<ModalPanelController>& t);

 protected:
  void OnFirstRun() override;

 private:
  TweenPlayer* Player();
};
