#pragma once
// Pays a finished challenge countdown: experience and credits through the game data manager, then
// stores the player record and shows what was earned; once for each challenge drawn, however many
// countdowns end on it. Listens to its countdown's end while enabled.
#include <string>

#include "engine/callback.h"
#include "engine/component.h"
#include "engine/hook.h"
#include "engine/ref.h"

class CounterManager;
class Label;
template <class T>
class TypeBuilder;

class UiChallengeReward : public Component {
 public:
  Ref<CounterManager> counter;
  int experience = 25;
  int credits = 10;
  Ref<Label> rewardText;
  Hook<> OnRewarded;  // after the reward is stored (the scene animates rewardText)

  void Pay();

  static void Describe(TypeBuilder<UiChallengeReward>& t);

 protected:
  void OnEnabled() override;
  void OnDisabled() override { countdownEnded_.Reset(); }

 private:
  Subscription countdownEnded_;
};
