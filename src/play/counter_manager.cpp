/*
 * Runs the timer as a routine: StartCount launches it, it lowers `counter` once a second, and
 * PauseCount stops it, on request or at zero. A scanned challenge or the input field sets
 * `initialCounter`, the next start value, while `maininitialCounter` keeps the limit to fall back
 * on when that value is 0. What the code writes into the field returns through UpdateInitalCount,
 * so a pause turns the remaining seconds into the next start value. Enabling the panel subscribes
 * to scans, loads the last challenge and arranges the buttons.
 */
#include "play/counter_manager.h"

#include <charconv>
#include <string>

#include "catalogue/qr_code_data.h"
#include "catalogue/qr_scanner_manager.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/service.h"
#include "platform/audio/audio.h"
#include "toolkit/click_area.h"
#include "toolkit/grid.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"
#include "toolkit/text_input.h"
#include "toolkit/value_tweens.h"
#include "video/video_player_manager.h"

namespace {
IAudio& Audio() { return Service<IAudio>::Get(); }

std::string TypeVideoCall() {
  auto* screen = VideoPlayerManager::Instance();
  return screen ? screen->typevideocall : "";
}

// Moves a button into a row (at the end) and shows it, or out to the row's parent and hides it.
void Place(Object* button, Grid* row, bool in) {
  if (!button || !row) return;
  Object& rowObject = row->object();
  Object* destination = in ? &rowObject : rowObject.parent();
  if (destination && button->parent() && button->parent() != destination) {
    // DetachChild hands over ownership, so the button is adopted only if the detach gave it up;
    // SetActive below runs either way.
    if (auto owned = button->parent()->DetachChild(button)) destination->AdoptChild(std::move(owned));
  } else if (in && button->parent() == destination) {
    // Already in the row: move it to the end so the row keeps the order the layout gives.
    auto owned = destination->DetachChild(button);
    destination->AdoptChild(std::move(owned));
  }
  button->SetActive(in);
}
}  // namespace

void CounterManager::ShowCounter() {
  if (text_counter) text_counter->SetText(std::to_string(counter));
}

void CounterManager::ShowStartValue() {
  // A running countdown owns the label, so an edit or scan meanwhile changes only the stored
  // values.
  if (!iscounting && text_counter) text_counter->SetText(std::to_string(initialCounter));
}

void CounterManager::ShowInInput(int value) {
  if (!input_counter) return;
  // The field shows what it can (digits, three of them); the change it raises stands for `value`.
  writtenValue_ = value;
  // The flag must be up during SetValue, because UpdateInitalCount then takes writtenValue_
  // instead of the field's text: 1250 would not survive a three-digit field.
  writing_ = true;
  input_counter->SetValue(std::to_string(value));
  writing_ = false;
}

void CounterManager::SetInputTouch(bool on) {
  if (!input_counter) return;
  if (auto* area = input_counter->object().GetComponent<ClickArea>()) area->SetEnabled(on);
}

void CounterManager::StartCount() {
  // A finished countdown leaves 0 as the start value, so the next start takes the last limit, say
  // 30, again. After a pause at 12 the value is not 0 and counting resumes from 12.
  if (initialCounter == 0) initialCounter = maininitialCounter;
  if (counterRoutine) StopRoutine(counterRoutine);
  counterRoutine = StartRoutine(StartCountdown(initialCounter));
}

void CounterManager::PauseCount() {
  stopMusic();
  OnPausedCount.Raise();
  // This must be cleared before ShowInInput, whose change leads to ShowStartValue, which leaves
  // the label alone while counting. OnPausedCount listeners run before it is cleared.
  iscounting = false;
  if (counterRoutine) {
    StopRoutine(counterRoutine);
    counterRoutine = 0;
  }
  SetInputTouch(true);
  ShowInInput(counter);
}

void CounterManager::ToogleCounter() {
  if (iscounting)
    PauseCount();
  else
    StartCount();
}

// Started with 30, it waits 2 s, then spends a second on each value from 30 down to 1, about 32 s
// in all. A start value of 0 or below skips the loop and goes from the wait to the end cues.
Routine CounterManager::StartCountdown(int countdownValue) {
  OnPlayCount.Raise();
  iscounting = true;
  SetInputTouch(false);
  counter = countdownValue;
  ShowCounter();
  PlayStartAudio();
  co_await WaitGameTime{2};
  while (counter > 0) {
    // One second in eight: a count from 30 hits this at 29, 21, 13 and 5.
    if (counter % 8 == 5) PlayAmbientalSound();
    OnCount.Raise();
    if (counter > 10) {
      PlayCounterSound();
    } else {
      OnSpecialCount.Raise();
      PlayScreams(counter);
    }
    Log::Info("Countdown: " + std::to_string(counter));
    co_await WaitGameTime{1};
    --counter;
    ShowCounter();
  }
  // PauseCount stops the music, so the panel's track can start only after it. A full run thus
  // raises OnEndCount and then OnPausedCount too.
  OnEndCount.Raise();
  PlayEndAudio();
  PauseCount();
  playfullMusic();
}

void CounterManager::UpdateInitalCount() {
  if (!input_counter) return;
  if (writing_) {
    initialCounter = writtenValue_;
    ShowStartValue();
    return;
  }
  const std::string& text = input_counter->value();
  if (text.empty()) return;
  int value = 0;
  // from_chars stops at the first character that is no digit, so "12a" yields 12 with `end` short
  // of the text's end and is refused; a number too big for int sets `error`.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return;  // not a whole number: keep the old one
  initialCounter = value;
  ShowStartValue();
}

void CounterManager::UpdateMainInitial() { maininitialCounter = initialCounter; }

void CounterManager::SetCode(const QRCodeData& code) { SetDefaultTimer(code.timer); }

void CounterManager::SetDefaultTimer(int var) {
  initialCounter = var;
  ShowInInput(initialCounter);
  maininitialCounter = initialCounter;
  ShowStartValue();
}

void CounterManager::IncreaseCounter() {
  // Stops at 1: the first call takes 0 to 1 and later ones change nothing, so this works as a flag
  // that SetVideoMenuPlayer tests.
  if (counterempujon <= 0) ++counterempujon;
}

void CounterManager::SetCounter() {
  counterempujon = 0;
  if (auto* screen = VideoPlayerManager::Instance()) screen->typevideocall.clear();
}

void CounterManager::SetVideoMenuPlayer() {
  const std::string kind = TypeVideoCall();
  // The flags start as the default layout: the die in the first row, 6 s and 30 s in the second.
  // "dame3" gives its video, the die and 6 s. "empujon" gives its video and 30 s at first, and
  // just the die once counterempujon is 1.
  bool dame3 = false, empujon = false, dice = true, six = true, thirty = true, relayRow2 = true;
  if (kind == "dame3") {
    dame3 = true;
    thirty = false;
  } else if (kind == "empujon" && counterempujon <= 0) {
    empujon = true;
    dice = false;
    six = false;
  } else if (kind == "empujon") {
    six = false;
    thirty = false;
    relayRow2 = false;
  }
  // Row order: the video button of the game first, then the die; 6 s before 30 s.
  Place(btn_VideoDame3, gridButons, dame3);
  Place(btn_Videoempujon, gridButons, empujon);
  Place(btn_dice, gridButons, dice);
  Place(btn_6Seg, gridButons2, six);
  Place(btn_30Seg, gridButons2, thirty);
  if (gridButons) gridButons->Reposition();
  // With both time buttons out, the second row has nothing to arrange and is not laid out again.
  if (gridButons2 && relayRow2) gridButons2->Reposition();
}

void CounterManager::TweenColor(Object* go) {
  if (!go || colors.empty()) return;
  auto* tween = go->GetComponent<ColorTween>();
  if (!tween) return;
  // Starting from the color on show keeps the sprite from jumping back to an old `from`.
  if (auto* sprite = go->GetComponent<Sprite>()) tween->from = sprite->color;
  tween->to = colors[static_cast<size_t>(Random::Range(0, static_cast<int>(colors.size())))];
  tween->ResetToBeginning();
  tween->PlayForward();
}

void CounterManager::PlayStartAudio() {
  Audio().Stop();
  Audio().PlaySound("starttimer", 1.0f);
}

void CounterManager::PlayEndAudio() {
  Audio().Stop();
  Audio().PlaySound("endtimer", 0.6f);
}

void CounterManager::PlayCounterSound() { Audio().PlaySound("feedbacknew", 0.1f); }

void CounterManager::PlayScreams(int) { Audio().PlaySound("feedbacknew", 0.1f); }

void CounterManager::PlayAmbientalSound() { Audio().PlayRandom("Ambientales"); }

void CounterManager::stopMusic() { Audio().StopMusic(); }

void CounterManager::playfullMusic() { Audio().PlayMusic("counter"); }

void CounterManager::OnCreated() { ShowInInput(initialCounter); }

void CounterManager::OnFirstRun() { counterempujon = 0; }

void CounterManager::OnEnabled() {
  if (auto* catalogue = QRScannerManager::Instance())
    qrFound_ = catalogue->OnQRFound.Subscribe([this](const QRCodeData& code) { SetCode(code); });
  // The timer panel opens after the challenge was found (it is a panel of its own): it starts from
  // the last challenge of the video screen, as OnQRFound would have set it (an instruction video
  // watched since has no limit of its own).
  if (auto* screen = VideoPlayerManager::Instance(); screen && !screen->lastChallenge.id.empty())
    SetCode(screen->lastChallenge);
  maininitialCounter = initialCounter;
  ShowStartValue();
  SetVideoMenuPlayer();
}

void CounterManager::OnDisabled() {
  // The handler captures `this` and would otherwise go on taking codes while the panel is
  // disabled.
  qrFound_.Reset();
  // Puts the last accepted number back, replacing an empty or half-typed entry.
  ShowInInput(initialCounter);
}

void CounterManager::Describe(TypeBuilder<CounterManager>& t) {
  // StartCountdown is not offered as an operation below: run without StartCount, it would leave
  // counterRoutine unset and PauseCount could not stop it.
  t.Needs<IAudio>();
  t.Field("maininitialCounter", &CounterManager::maininitialCounter)
      .Field("initialCounter", &CounterManager::initialCounter)
      .Field("counter", &CounterManager::counter)
      .Field("iscounting", &CounterManager::iscounting)
      .Property("counterRoutine", [](const CounterManager& c) { return c.counterRoutine; })
      .Hook("OnCount", &CounterManager::OnCount)
      .Hook("OnSpecialCount", &CounterManager::OnSpecialCount)
      .Hook("OnEndCount", &CounterManager::OnEndCount)
      .Hook("OnPausedCount", &CounterManager::OnPausedCount)
      .Hook("OnPlayCount", &CounterManager::OnPlayCount)
      .Field("colors", &CounterManager::colors)
      .Field("text_counter", &CounterManager::text_counter)
      .Field("input_counter", &CounterManager::input_counter)
      .Field("gridButons", &CounterManager::gridButons)
      .Field("gridButons2", &CounterManager::gridButons2)
      .Field("btn_dice", &CounterManager::btn_dice)
      .Field("btn_Videoempujon", &CounterManager::btn_Videoempujon)
      .Field("btn_VideoDame3", &CounterManager::btn_VideoDame3)
      .Field("btn_6Seg", &CounterManager::btn_6Seg)
      .Field("btn_30Seg", &CounterManager::btn_30Seg)
      .Field("counterempujon", &CounterManager::counterempujon)
      .Op("StartCount", &CounterManager::StartCount)
      .Op("PauseCount", &CounterManager::PauseCount)
      .Op("ToogleCounter", &CounterManager::ToogleCounter)
      .Op("EndCount", &CounterManager::EndCount)
      .Op("LoadNextChallenge", &CounterManager::LoadNextChallenge)
      .Op("UpdateInitalCount", &CounterManager::UpdateInitalCount)
      .Op("UpdateMainInitial", &CounterManager::UpdateMainInitial)
      .Op("SetCode", &CounterManager::SetCode)
      .Op("SetDefaultTimer", &CounterManager::SetDefaultTimer)
      .Op("IncreaseCounter", &CounterManager::IncreaseCounter)
      .Op("SetCounter", &CounterManager::SetCounter)
      .Op("SetVideoMenuPlayer", &CounterManager::SetVideoMenuPlayer)
      .Op("TweenColor", &CounterManager::TweenColor)
      .Op("PlayStartAudio", &CounterManager::PlayStartAudio)
      .Op("PlayEndAudio", &CounterManager::PlayEndAudio)
      .Op("PlayCounterSound", &CounterManager::PlayCounterSound)
      .Op("PlayScreams", &CounterManager::PlayScreams)
      .Op("PlayAmbientalSound", &CounterManager::PlayAmbientalSound)
      .Op("stopMusic", &CounterManager::stopMusic)
      .Op("playfullMusic", &CounterManager::playfullMusic);
}
