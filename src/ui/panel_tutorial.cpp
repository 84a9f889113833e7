/*
 * Keeps the whole progress of the tutorial in `index`, which PlaySequence moves on by one at each
 * press. OnFirstRun shows the first step, later presses swap one step for the next, and both ways
 * out, running past the end or skipping, meet in Complete, which rewinds `index` and stores the
 * result.
 */
#include "ui/panel_tutorial.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/service.h"
#include "platform/audio/audio.h"
#include "profile/game_data_manager.h"
#include "toolkit/tween_player.h"

namespace {
IAudio& Audio() { return Service<IAudio>::Get(); }
}  // namespace

void PanelTutorial::OnFirstRun() {
  mainTween = object().GetComponent<TweenPlayer>();
  auto* data = GameDataManager::Instance();
  if (!data) {
    Log::Warning("Tutorial: no GameDataManager, so it cannot tell whether it was completed; not shown");
    return;
  }
  if (data->dataGame.isTutorialCompleted) return;
  if (mainTween) mainTween->PlayForward();
  OnTutorialStart.Raise();
  PlaySequence();
}

void PanelTutorial::PlayStep(int step, bool forward) {
  // Callers check the range first. An empty entry shows nothing but still counts as a step.
  if (TweenPlayer* player = tweens[static_cast<size_t>(step)]) player->Play(forward);
}

void PanelTutorial::PlaySequence() {
  const int n = static_cast<int>(tweens.size());
  if (index < 0) index = 0;  // a field anyone can set: never a step before the first
  if (index == 0) SetTutorialStart();
  Audio().PlaySound("posButton");
  if (index < n) {
    PlayStep(index, true);
    ++index;
    // `index` has moved on already, so this is the step before the one just shown: showing step 1
    // leaves `index` at 2 and sends step 0 away.
    if (index >= 2) PlayStep(index - 2, false);
    if (index == n) OnLastStep.Raise();
    return;
  }
  // Reached with three steps on the fourth call; with no steps the first call completes at once.
  if (n > 0) PlayStep(n - 1, false);
  Complete();
}

void PanelTutorial::SkipSequence() {
  Audio().PlaySound("posButton");
  const int n = static_cast<int>(tweens.size());
  if (index > 0 && index <= n) PlayStep(index - 1, false);
  Complete();
}

void PanelTutorial::Complete() {
  // Rewound before the hook, so a listener finds `index` back at the first step.
  index = 0;
  OnTutorialComplete.Raise();
  SetTutorialComplete();
}

void PanelTutorial::SetTutorialStart() {
  OnStartSequence.Raise();
  Audio().PlayMusic("tutorial");
}

void PanelTutorial::SetTutorialComplete() {
  if (auto* data = GameDataManager::Instance()) data->UpdateTutorial(true);
  Audio().StopMusic();
}

void PanelTutorial::Describe(TypeBuilder<PanelTutorial>& t) {
  t.Needs<IAudio>();
  t.Field("tweens", &PanelTutorial::tweens)
      .Field("index", &PanelTutorial::index)
      .Hook("OnTutorialStart", &PanelTutorial::OnTutorialStart)
      .Hook("OnTutorialComplete", &PanelTutorial::OnTutorialComplete)
      .Hook("OnStartSequence", &PanelTutorial::OnStartSequence)
      .Hook("OnLastStep", &PanelTutorial::OnLastStep)
      .Op("PlaySequence", &PanelTutorial::PlaySequence)
      .Op("SkipSequence", &PanelTutorial::SkipSequence)
      .Op("SetTutorialStart", &PanelTutorial::SetTutorialStart)
      .Op("SetTutorialComplete", &PanelTutorial::SetTutorialComplete);
}
