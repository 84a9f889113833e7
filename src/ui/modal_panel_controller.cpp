/*
 * Shows and hides a pop-up by playing its object's TweenPlayer forward or backward, and passes the
 * player's answer to code as "Go" or "Back". Answering does not hide the pop-up by itself;
 * TweenReverse does that.
 */
#include "ui/modal_panel_controller.h"

#include "engine/object.h"
#include "toolkit/tween_player.h"

// Replaces whatever the field held, even when the object has no TweenPlayer.
void ModalPanelController::OnFirstRun() { tweenplayer = object().GetComponent<TweenPlayer>(); }

// A modal may be opened before its first frame (a typed code that misses at once).
TweenPlayer* ModalPanelController::Player() {
  if (!tweenplayer) tweenplayer = object().GetComponent<TweenPlayer>();
  return tweenplayer;
}

void ModalPanelController::TweenForward() {
  if (auto* p = Player()) p->Play(true);
}

// Hiding also drops the listeners, with or without a tween player, so code must subscribe to
// OnNavigate again for each showing.
void ModalPanelController::TweenReverse() {
  if (auto* p = Player()) p->Play(false);
  OnNavigate.Clear();
}

void ModalPanelController::Navigate() {
  if (OnNavigate.HasListeners()) OnNavigate.Invoke("Go");
}

void ModalPanelController::Back() {
  if (OnNavigate.HasListeners()) OnNavigate.Invoke("Back");
}

void ModalPanelController::Describe(TypeBuilder<ModalPanelController>& t) {
  t.Field("tweenplayer", &ModalPanelController::tweenplayer)
      .Op("TweenForward", &ModalPanelController::TweenForward)
      .Op("TweenReverse", &ModalPanelController::TweenReverse)
      .Op("Navigate", &ModalPanelController::Navigate)
      .Op("Back", &ModalPanelController::Back);
}
