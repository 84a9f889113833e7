#pragma once
// The first-run tutorial: on a start with the tutorial not completed, the panel comes on screen with
// the "tutorial" music and shows its steps one by one as the player asks for the next; passing the
// last step (or skipping) stores the tutorial as completed. Each step is a tween player: played
// forward it comes on screen, backward it leaves. Main loop only.
#include <vector>

#include "engine/component.h"
#include "engine/hook.h"
#include "engine/ref.h"

class TweenPlayer;
template <class T>
class TypeBuilder;

class PanelTutorial : public Component {
 public:
  Ref<TweenPlayer> mainTween;            // the tween player of this object, looked up when first run
  std::vector<Ref<TweenPlayer>> tweens;  // the steps, in order
  Hook<> OnTutorialStart;
  Hook<> OnTutorialComplete;
  Hook<> OnStartSequence;
  Hook<> OnLastStep;  // the last step came on screen: the next press completes the tutorial
  int index = 0;      // the next step to show

  // Shows the next step; after the last one, completes the tutorial.
  void PlaySequence();
  // Completes the tutorial from whichever step is showing.
  void SkipSequence();
  void SetTutorialStart();
  void SetTutorialComplete();

  static void Describe(TypeBuilder<PanelTutorial>& t);

 protected:
  void OnFirstRun() override;

 private:
  void PlayStep(int step, bool forward);
  void Complete();
};
