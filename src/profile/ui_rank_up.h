#pragma once
// A short celebration where a rank-up happens: the new rank's badge and name pop up ("¡Nuevo
// rango!") with a cheerful sound for a few seconds, or until tapped. Follows the game data
// manager's OnChangeRank while enabled; a rank set lower (the debug panel's reset) is none.
#include "engine/callback.h"
#include "engine/component.h"
#include "engine/hook.h"
#include "engine/ref.h"
#include "engine/routine.h"

class Label;
class Sprite;
struct RankInfo;
template <class T>
class TypeBuilder;

class UiRankUp : public Component {
 public:
  Ref<Object> view;  // shown for the celebration
  Ref<Label> rankText;
  Ref<Sprite> rankSprite;
  float seconds = 3;
  Hook<> OnRankUp;  // the view is up (the scene plays its animation)

  void Celebrate(const RankInfo& rank);
  void Hide();

  static void Describe(TypeBuilder<UiRankUp>& t);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Routine HideLater();
  Subscription rankChanged_;
  int rank_ = 0;  // the rank seen last
  RoutineHandle hide_ = 0;
};
