/*
 * Keeps the numbers of the face markers now inside the trigger in dicefaces and runs a timed check
 * on that list. Entries, exits and CheckFace can start the check; a non-zero routineDice means one
 * is running, so two never run at once. The check looks at the list only when its time is up, and
 * reports a face if exactly one is left while DiceController is rolling.
 */
#include "play/dice_trigger_manager.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/service.h"
#include "platform/audio/audio.h"
#include "play/dice_controller.h"

namespace {
// The whole name must be a number: "3" gives 3, while "3a", an empty name and a value too big for
// int give nothing.
std::optional<int> FaceNumber(const std::string& name) {
  int n = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (name.empty() || error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return n;
}
}  // namespace

void DiceTriggerManager::OnFirstRun() { dicefaces.clear(); }

void DiceTriggerManager::OnDisabled() {
  // A switched-off detector hears no exits: start clean when it comes back. Its check routine
  // stops with it, so the handle goes too.
  dicefaces.clear();
  if (routineDice) StopRoutine(routineDice);
  routineDice = 0;
  // Without this the next check would count the time already waited by the stopped one.
  timerStaying = 0;
}

void DiceTriggerManager::OnTriggerEntered(Object& other) {
  if (other.tag == "dice") Log::Info("Dice Enter");
  if (other.tag != "faces") return;
  Log::Info("face Enter: " + other.name);
  const auto n = FaceNumber(other.name);
  if (!n) {
    Log::Warning("Face marker ignored, its name is not a number: " + other.name);
    return;
  }
  if (dicefaces.empty() && !routineDice) routineDice = StartRoutine(DiceCounter());
  // Each number is listed once, so the size counts different faces.
  if (std::find(dicefaces.begin(), dicefaces.end(), *n) == dicefaces.end()) dicefaces.push_back(*n);
}

void DiceTriggerManager::OnTriggerExited(Object& other) {
  if (other.tag == "dice") Log::Info("Dice Exit");
  if (other.tag != "faces") return;
  const auto n = FaceNumber(other.name);
  if (!n) return;  // warned about on entry
  // The size is tested before the erase: when 3 leaves {2, 3}, a check starts for the 2 that
  // remains. When the last marker leaves, none starts.
  if (dicefaces.size() > 1 && !routineDice) routineDice = StartRoutine(DiceCounter());
  std::erase(dicefaces, *n);
}

void DiceTriggerManager::CheckFace() {
  if (!routineDice && IsRunning()) routineDice = StartRoutine(DiceCounter());
}

// Waits by adding up frame times, one frame per resume: with maxTimer 1 and frames of 0.25 s it
// goes on after four frames.
Routine DiceTriggerManager::DiceCounter() {
  while (timerStaying < maxTimer) {
    timerStaying += static_cast<float>(Time().DeltaTime());
    co_await NextFrame{};
  }
  // Cleared before the outcome is handled, since a handle left set would block every later check.
  routineDice = 0;
  timerStaying = 0;
  // With no face or several, rolling stays as it is, so a later check can still report this roll.
  if (dicefaces.size() != 1) {
    Log::Info("RollAgain");
    co_return;
  }
  DiceController* controller = DiceController::Instance();
  if (controller && controller->rolling) {
    const int f = dicefaces.front();
    Log::Info("Result Stay: " + std::to_string(f));
    // Set before the hook is raised, so its listeners read the new face.
    lastFace = f;
    OnFaceUp.Raise();
    // The roll already announced its face as the die landed; saying it again a second later
    // sounds like an echo. A different face (the die was moved) is announced.
    if (f != controller->announcedFace) PlayDiceSound(std::to_string(f));
  }
  if (controller) controller->rolling = false;
}

void DiceTriggerManager::PlayDiceSound(const std::string& soundIndex) {
  Service<IAudio>::Get().PlayRandom("dice" + soundIndex);
}

void DiceTriggerManager::Describe(TypeBuilder<DiceTriggerManager>& t) {
  t.Needs<IAudio>();
  t.Field("timerStaying", &DiceTriggerManager::timerStaying)
      .Field("maxTimer", &DiceTriggerManager::maxTimer)
      .Property("routineDice", [](const DiceTriggerManager& c) { return c.routineDice; })
      .Field("dicefaces", &DiceTriggerManager::dicefaces)
      .Hook("OnFaceUp", &DiceTriggerManager::OnFaceUp)
      .Property("lastFace", [](const DiceTriggerManager& c) { return c.lastFace; })
      .Op("CheckFace", &DiceTriggerManager::CheckFace)
      .Op("PlayDiceSound", &DiceTriggerManager::PlayDiceSound);
}
