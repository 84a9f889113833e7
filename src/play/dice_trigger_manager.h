#pragma once
// The face detector: watches the trigger volume the die's face markers pass through and, once
// exactly one marker has stayed inside for `maxTimer` seconds of a check, reports that face.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/hook.h"
#include "engine/registry.h"
#include "engine/routine.h"

class DiceTriggerManager : public Component {
 public:
  float timerStaying = 0;
  float maxTimer = 1.0f;
  RoutineHandle routineDice = 0;
  std::vector<int> dicefaces;
  Hook<> OnFaceUp;
  int lastFace = 0;  // the face last reported by OnFaceUp, for the screen to show

  // The physics engine's entry and exit of a collider (public so that code can feed them).
  void OnTriggerEntered(Object& other) override;
  void OnTriggerExited(Object& other) override;
  Routine DiceCounter();
  // Starts a settle check unless one runs (a roll calls it once the die rests).
  void CheckFace();
  void PlayDiceSound(const std::string& soundIndex);

  static void Describe(TypeBuilder<DiceTriggerManager>& t);

 protected:
  void OnFirstRun() override;
  void OnDisabled() override;
};
