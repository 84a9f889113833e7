#pragma once
// Rolls the virtual die: picks a face at random, spins the die for a second, glides it into the
// resting pose that shows that face and plays the face's sound. Once the die rests it arms the face
// detector (`rolling`) and asks it to check, so the settled face is reported on screen.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/registry.h"
#include "engine/routine.h"
#include "engine/singleton.h"

class DiceTriggerManager;
class PlacementTween;
class RotationTween;

class DiceController : public Singleton<DiceController> {
 public:
  bool rolling = false;
  std::vector<Ref<Object>> positions;  // entry i: the resting pose showing face i + 1
  Ref<RotationTween> t_rotation;       // the spin, a looping rotation of the die
  Ref<PlacementTween> t_trans;         // the glide into a resting pose
  Ref<Object> g_dice;
  Ref<DiceTriggerManager> diceTrigger;  // the face detector a roll arms; optional
  // The face the last roll chose and announced (0 before the first), so the detector does not
  // say the same number again.
  int announcedFace = 0;

  void Roll();
  Routine RollDice();
  void PlayDiceSound(const std::string& soundIndex);

  static void Describe(TypeBuilder<DiceController>& t);

 protected:
  void OnCreated() override;
  void OnFirstRun() override;

 private:
  Object* from_ = nullptr;  // scratch placement: where the die was when the glide starts
  int rollSerial_ = 0;
};
