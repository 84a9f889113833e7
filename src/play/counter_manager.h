#pragma once
// The challenge countdown of the timer panel: takes the challenge's time limit, lets the players
// edit it, counts down once a second on a big label with sound cues, raises a hook at each step and
// lays out the panel's buttons by the kind of game.
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/component.h"
#include "engine/hook.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "engine/routine.h"

class Grid;
class Label;
class QRCodeData;
class TextInput;

class CounterManager : public Component {
 public:
  int maininitialCounter = 0;
  int initialCounter = 0;
  int counter = 0;
  bool iscounting = false;
  RoutineHandle counterRoutine = 0;
  Hook<> OnCount;
  Hook<> OnSpecialCount;
  Hook<> OnEndCount;
  Hook<> OnPausedCount;
  Hook<> OnPlayCount;
  std::vector<Color> colors;
  Ref<Label> text_counter;
  Ref<TextInput> input_counter;
  Ref<Grid> gridButons;
  Ref<Grid> gridButons2;
  Ref<Object> btn_dice;
  Ref<Object> btn_Videoempujon;
  Ref<Object> btn_VideoDame3;
  Ref<Object> btn_6Seg;
  Ref<Object> btn_30Seg;
  int counterempujon = 0;

  void StartCount();
  void PauseCount();
  void ToogleCounter();
  Routine StartCountdown(int countdownValue);
  void EndCount() {}
  void LoadNextChallenge() {}
  void UpdateInitalCount();
  void UpdateMainInitial();
  void SetCode(const QRCodeData& code);
  void SetDefaultTimer(int var);
  void IncreaseCounter();
  void SetCounter();
  void SetVideoMenuPlayer();
  void TweenColor(Object* go);

  void PlayStartAudio();
  void PlayEndAudio();
  void PlayCounterSound();
  void PlayScreams(int value);
  void PlayAmbientalSound();
  void stopMusic();
  void playfullMusic();

  static void Describe(TypeBuilder<CounterManager>& t);

 protected:
  void OnCreated() override;
  void OnFirstRun() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void ShowCounter();
  // The big label shows the start value while no countdown runs.
  void ShowStartValue();
  void ShowInInput(int value);
  void SetInputTouch(bool on);
  Subscription qrFound_;
  // Set while the program writes a value into the input field: the change it raises means that
  // value, even when the field cannot show it (a negative one, or more digits than it holds).
  bool writing_ = false;
  int writtenValue_ = 0;
};
