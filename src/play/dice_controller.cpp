#include "play/dice_controller.h"

#include <cmath>

#include "engine/object.h"
#include "engine/random.h"
#include "engine/service.h"
#include "platform/audio/audio.h"
#include "play/dice_trigger_manager.h"
#include "toolkit/value_tweens.h"

namespace {
// The same angle as `a`, within half a turn of `target`, so the glide turns the short way.
float Near(float a, float target) { return a - 360.0f * std::round((a - target) / 360.0f); }
}  // namespace

void DiceController::OnCreated() {
  from_ = object().AddChild("DiceGlideFrom");
  from_->SetActive(false);
}

void DiceController::OnFirstRun() { rolling = false; }

void DiceController::Roll() { StartRoutine(RollDice()); }

Routine DiceController::RollDice() {
  const int i = Random::Range(0, 6);
  const int serial = ++rollSerial_;
  // Nothing is reported while the die tumbles; the roll arms the detector once it rests.
  rolling = false;
  if (t_rotation && g_dice) {
    // Spin on from where the die is: the tween's own span (to - from) is the turn per loop.
    const Vec3 span = t_rotation->to - t_rotation->from;
    t_rotation->from = g_dice->transform.rotation;
    t_rotation->to = t_rotation->from + span;
    t_rotation->SetEnabled(true);
  }
  co_await WaitGameTime{1};
  if (t_rotation) t_rotation->SetEnabled(false);
  Object* pose = i < static_cast<int>(positions.size()) ? positions[static_cast<size_t>(i)] : nullptr;
  if (t_trans && g_dice && pose && from_) {
    from_->transform = g_dice->transform;
    Vec3& r = from_->transform.rotation;
    const Vec3& goal = pose->transform.rotation;
    r = {Near(r.x, goal.x), Near(r.y, goal.y), Near(r.z, goal.z)};
    t_trans->from = from_;
    t_trans->to = pose;
    t_trans->ResetToBeginning();
    t_trans->PlayForward();
  }
  PlayDiceSound(std::to_string(i + 1));
  announcedFace = i + 1;
  co_await WaitUntil{[this] { return !t_trans || !t_trans->enabled(); }};
  if (serial != rollSerial_) co_return;  // a later roll decides the pose and arms the detector
  rolling = true;
  if (diceTrigger) diceTrigger->CheckFace();
}

void DiceController::PlayDiceSound(const std::string& soundIndex) {
  Service<IAudio>::Get().PlayRandom("dice" + soundIndex);
}

void DiceController::Describe(TypeBuilder<DiceController>& t) {
  t.Needs<IAudio>();
  t.Field("rolling", &DiceController::rolling)
      .Field("positions", &DiceController::positions)
      .Field("t_rotation", &DiceController::t_rotation)
      .Field("t_trans", &DiceController::t_trans)
      .Field("g_dice", &DiceController::g_dice)
      .Field("diceTrigger", &DiceController::diceTrigger)
      .Property("announcedFace", [](const DiceController& c) { return c.announcedFace; })
      .Op("Roll", &DiceController::Roll)
      .Op("PlayDiceSound", &DiceController::PlayDiceSound);
}
