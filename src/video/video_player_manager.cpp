/*
 * Keeps the record on screen (codeQR) apart from the last real challenge (lastChallenge), so that
 * an instruction video can take over the screen and the challenge can return afterwards. Entry
 * points store or show a record, then drive the media player, and those that start playback
 * restart one routine that fills the progress bar each frame. SetVideoURL also counts draws, which
 * ClaimChallengeReward uses to pay once per draw. Button layout is independent of playback and
 * follows typevideocall. The media player and the widgets are optional references, tested before
 * use.
 */
#include "video/video_player_manager.h"

#include <cmath>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/translation.h"
#include "services/mobile_services_manager.h"
#include "settings/language_manager.h"
#include "toolkit/grid.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"
#include "ui/simple_event.h"
#include "video/media_player.h"
#include "video/qr_code_data_field.h"

namespace {
// What players read above the description: the kind of box the challenge came from.
std::string TypeTitle(const std::string& typecode) {
  // An unlisted code gives an empty title, which clears the label instead of leaving the previous
  // one.
  if (typecode == "situacion") return N_("Situación");
  if (typecode == "silaba") return N_("Sílaba");
  if (typecode == "categoria") return N_("Categoría");
  if (typecode == "unatras") return N_("Una tras otra");
  if (typecode == "instruction") return N_("Instrucciones");
  return "";
}
}  // namespace

// Touches only the labels: what is current is decided by SetCurrent.
void VideoPlayerManager::ShowChallenge(const QRCodeData& code) {
  if (auto* language = LanguageManager::Instance(); language && code.typecode != "instruction")
    language->NoteSpanishContent();
  if (namechallenge) namechallenge->SetText(code.name);
  if (typechallenge) typechallenge->SetText(TypeTitle(code.typecode));
  if (descchallenge) descchallenge->SetText(code.description);
}

// An instruction replaces codeQR but not lastChallenge, and that difference is what
// ShowDrawnChallenge relies on. The argument may be lastChallenge itself, which then is simply
// assigned to itself.
void VideoPlayerManager::SetCurrent(const QRCodeData& code) {
  codeQR = code;
  if (code.typecode != "instruction") lastChallenge = code;
}

// Loads nothing; PlayVideoFinal can play the stored address later. A record without an id is shown
// but is no draw, so it brings no new reward.
void VideoPlayerManager::SetVideoURL(const QRCodeData& code) {
  if (code.typecode != "instruction" && !code.id.empty()) ++challengeDraws;
  SetCurrent(code);
  ShowChallenge(code);
  Log::Info("Setting Code");
}

// The draw is counted through SetVideoURL, so each call with a challenge that has an id opens a
// new reward.
void VideoPlayerManager::SetCodeandPlay(const QRCodeData& code) {
  SetCurrent(code);
  SetVideoURL(code);
  HideVideoError();
  if (ctrl_videoplayer) {
    ctrl_videoplayer->Load(code.url);
    ctrl_videoplayer->Play();
  }
  RestartBar();
}

// Plays the current record again without counting a draw, so a replay cannot earn a second reward.
void VideoPlayerManager::PlayVideoFinal() {
  HideVideoError();
  if (ctrl_videoplayer) {
    ctrl_videoplayer->Load(codeQR.url);
    ctrl_videoplayer->Play();
  }
  RestartBar();
}

// Makes the record current but changes neither the labels nor the draw count.
void VideoPlayerManager::SetVideoDownloadAndPlay(const QRCodeData& code) {
  SetCurrent(code);
  HideVideoError();
  if (ctrl_videoplayer) ctrl_videoplayer->DownloadAndLoad(code.url);
}

// Shows and loads the record without making it current: codeQR and lastChallenge stay as they
// were.
void VideoPlayerManager::SetVideoInstructionURL(const QRCodeData& code) {
  if (ctrl_videoplayer) {
    ctrl_videoplayer->m_strFileName = code.url;
    ctrl_videoplayer->Load(code.url);
  }
  ShowChallenge(code);
}

void VideoPlayerManager::SetVideoURL2() {
  if (ctrl_videoplayer) ctrl_videoplayer->Load(fixedVideoUrl);
}

void VideoPlayerManager::PlayVideo() {
  if (ctrl_videoplayer) ctrl_videoplayer->Play();
  RestartBar();
}

void VideoPlayerManager::PauseVideo() {
  if (ctrl_videoplayer) ctrl_videoplayer->Pause();
  StopBar();
  OnEventPause.Raise();
}

void VideoPlayerManager::ResumeVideo() {
  if (ctrl_videoplayer) ctrl_videoplayer->Play();
  OnEventPlay.Raise();
  RestartBar();
}

// Every state but Playing leads to ResumeVideo, as does having no player; OnEventPlay is then
// raised all the same.
void VideoPlayerManager::ToogleVideoState() {
  Log::Info("IsWorking");
  if (ctrl_videoplayer && ctrl_videoplayer->GetCurrentState() == VideoState::Playing)
    PauseVideo();
  else
    ResumeVideo();
}

// A stopped challenge stays unloaded, because ShowDrawnChallenge returns at once for it; after an
// instruction, the drawn challenge is cued in its place.
void VideoPlayerManager::StopVideo() {
  if (ctrl_videoplayer) {
    ctrl_videoplayer->Stop();
    ctrl_videoplayer->UnLoad();
  }
  StopBar();
  ShowDrawnChallenge();
}

void VideoPlayerManager::ShowDrawnChallenge() {
  // Once the challenge is back, codeQR is no longer an instruction, so further calls do nothing.
  // That lets StopVideo, Ended and a button all call this in turn.
  if (codeQR.typecode != "instruction" || lastChallenge.id.empty()) return;
  StopBar();
  SetCurrent(lastChallenge);
  ShowChallenge(lastChallenge);
  HideVideoError();
  // StopBar only ends the routine; the fill would otherwise stay where the instruction left it.
  if (bar) bar->fillAmount = 0;
  if (ctrl_videoplayer) ctrl_videoplayer->DownloadAndCue(lastChallenge.url);
}

void VideoPlayerManager::Fwd10() { Skip(10); }

void VideoPlayerManager::Rwd10() { Skip(-10); }

// Ten seconds, not ten percent: what the buttons say. The media player keeps the seek within the
// video; the bar shows where it goes at once, also while paused, when no progress routine runs.
void VideoPlayerManager::Skip(int seconds) {
  if (!ctrl_videoplayer) return;
  // Logs the target before it is limited to the video: at 12.7 seconds a skip of 10 logs 22, and
  // at 4.2 seconds a skip of -10 logs -6.
  Log::Info(std::to_string(static_cast<int>(std::floor(ctrl_videoplayer->GetCurrentSeekSeconds())) + seconds));
  ctrl_videoplayer->SeekBy(seconds);
  if (bar) bar->fillAmount = ctrl_videoplayer->GetSeekBarValue();
}

// Matters after an instruction; when a challenge's own video ends, the screen stays as it is.
void VideoPlayerManager::Ended() {
  Log::Info("VideoEnded");
  ShowDrawnChallenge();
}

void VideoPlayerManager::SharePage() {
  if (auto* services = MobileServicesManager::Instance()) services->SharingVideo();
}

// The panel appears even without a player or detail label; only the reason text needs both.
void VideoPlayerManager::ShowVideoError() {
  if (errorDetail && ctrl_videoplayer) errorDetail->SetText(ctrl_videoplayer->ErrorText());
  if (errorPanel) errorPanel->SetActive(true);
  StopBar();
}

void VideoPlayerManager::HideVideoError() {
  if (errorPanel) errorPanel->SetActive(false);
}

void VideoPlayerManager::RetryVideo() {
  HideVideoError();
  if (ctrl_videoplayer) ctrl_videoplayer->Retry();
  RestartBar();
}

void VideoPlayerManager::SetVideoType(const std::string& val) {
  // Stored first, since SetVideoMenuPlayer takes the kind of game from this field.
  typevideocall = val;
  SetVideoMenuPlayer();
}

// A value not listed leaves the row untouched. "dame3" and "empujon" do not place btn_qr, which
// stays wherever an earlier layout put it.
void VideoPlayerManager::SetVideoMenuPlayer() {
  if (typevideocall == "timers") {
    SetAllTimer(true);
  } else if (typevideocall == "notimer") {
    SetAllTimer(false);
  } else if (typevideocall == "dame3") {
    PlaceButton(btn_dice, false);
    PlaceButton(btn_6seg, true);
    PlaceButton(btn_30Seg, false);
    Relayout();
  } else if (typevideocall == "empujon") {
    PlaceButton(btn_dice, false);
    PlaceButton(btn_6seg, false);
    PlaceButton(btn_30Seg, true);
    Relayout();
  }
}

// The QR and die buttons are in the row either way; val decides only about the two timers.
void VideoPlayerManager::SetAllTimer(bool val) {
  PlaceButton(btn_qr, true);
  PlaceButton(btn_dice, true);
  PlaceButton(btn_6seg, val);
  PlaceButton(btn_30Seg, val);
  Relayout();
}

void VideoPlayerManager::SetAutomaticTimerAndPlay(int timer) {
  if (timer != 6) return;
  for (Object* button : {btn_6seg, btn_30Seg})
    if (button)
      if (auto* e = button->GetComponent<SimpleEvent>()) e->ExecuteEvent();
}

// Before any draw, 0 gives false. After the first draw, 1 differs from the stored 0, so the first
// call gives true and stores 1; later calls give false until a second draw makes the count 2.
bool VideoPlayerManager::ClaimChallengeReward() {
  if (challengeDraws == 0 || rewardClaimedFor_ == challengeDraws) return false;
  rewardClaimedFor_ = challengeDraws;
  return true;
}

// A button in the row is a child of the grid; one out of the row waits, hidden, under the grid's parent.
void VideoPlayerManager::PlaceButton(Object* button, bool inRow) {
  if (!button) return;
  if (gridButtons) {
    Object& grid = gridButtons->object();
    Object* home = inRow ? &grid : grid.parent();
    // A button already in place is not moved. One without a parent cannot be detached, and a grid
    // without a parent offers no waiting place; in both cases only visibility changes.
    if (home && button->parent() != home && button->parent()) {
      // DetachChild hands over the button, which must go straight to its new parent.
      auto owned = button->parent()->DetachChild(button);
      if (owned) home->AdoptChild(std::move(owned));
    }
  }
  button->SetActive(inRow);
}

// Called once after a group of PlaceButton calls, so the grid is arranged with its final children.
void VideoPlayerManager::Relayout() {
  if (gridButtons) gridButtons->Reposition();
}

// The old routine is stopped first, so that two never fill the bar at once.
void VideoPlayerManager::RestartBar() {
  StopBar();
  playvidebar = StartRoutine(BarVideo());
}

void VideoPlayerManager::StopBar() {
  if (playvidebar) StopRoutine(playvidebar);
}

// NotReady keeps it waiting, so it can be started right after Load, before the video is ready. Any
// other state but Playing ends it, which is why resuming must start a new one. The player is
// tested again on each pass, as it may go away between frames.
Routine VideoPlayerManager::BarVideo() {
  for (;;) {
    if (!ctrl_videoplayer) co_return;
    VideoState state = ctrl_videoplayer->GetCurrentState();
    if (state != VideoState::NotReady && state != VideoState::Playing) co_return;
    if (bar) bar->fillAmount = ctrl_videoplayer->GetSeekBarValue();
    co_await NextFrame{};
    Log::Info("Seeking");
  }
}

// These strings are the names by which bindings reach the members. challengeDraws is given only a
// getter, so it can be read but not set through this table. The two challenge records can be
// fields because qr_code_data_field.h supplies their codec; that include must stay.
void VideoPlayerManager::Describe(TypeBuilder<VideoPlayerManager>& t) {
  t.Field("ctrl_videoplayer", &VideoPlayerManager::ctrl_videoplayer)
      .Field("namechallenge", &VideoPlayerManager::namechallenge)
      .Field("typechallenge", &VideoPlayerManager::typechallenge)
      .Field("descchallenge", &VideoPlayerManager::descchallenge)
      .Field("bar", &VideoPlayerManager::bar)
      .Field("typevideocall", &VideoPlayerManager::typevideocall)
      .Field("codeQR", &VideoPlayerManager::codeQR)
      .Field("lastChallenge", &VideoPlayerManager::lastChallenge)
      .Property("challengeDraws", [](const VideoPlayerManager& m) { return m.challengeDraws; })
      .Field("btn_qr", &VideoPlayerManager::btn_qr)
      .Field("btn_dice", &VideoPlayerManager::btn_dice)
      .Field("btn_6seg", &VideoPlayerManager::btn_6seg)
      .Field("btn_30Seg", &VideoPlayerManager::btn_30Seg)
      .Field("gridButtons", &VideoPlayerManager::gridButtons)
      .Field("fixedVideoUrl", &VideoPlayerManager::fixedVideoUrl)
      .Field("errorPanel", &VideoPlayerManager::errorPanel)
      .Field("errorDetail", &VideoPlayerManager::errorDetail)
      .Hook("OnEventPlay", &VideoPlayerManager::OnEventPlay)
      .Hook("OnEventPause", &VideoPlayerManager::OnEventPause)
      .Op("SetVideoURL", &VideoPlayerManager::SetVideoURL)
      .Op("SetCodeandPlay", &VideoPlayerManager::SetCodeandPlay)
      .Op("PlayVideoFinal", &VideoPlayerManager::PlayVideoFinal)
      .Op("SetVideoDownloadAndPlay", &VideoPlayerManager::SetVideoDownloadAndPlay)
      .Op("SetVideoInstructionURL", &VideoPlayerManager::SetVideoInstructionURL)
      .Op("SetVideoURL2", &VideoPlayerManager::SetVideoURL2)
      .Op("PlayVideo", &VideoPlayerManager::PlayVideo)
      .Op("PauseVideo", &VideoPlayerManager::PauseVideo)
      .Op("ResumeVideo", &VideoPlayerManager::ResumeVideo)
      .Op("ToogleVideoState", &VideoPlayerManager::ToogleVideoState)
      .Op("StopVideo", &VideoPlayerManager::StopVideo)
      .Op("ShowDrawnChallenge", &VideoPlayerManager::ShowDrawnChallenge)
      .Op("Fwd10", &VideoPlayerManager::Fwd10)
      .Op("Rwd10", &VideoPlayerManager::Rwd10)
      .Op("Ended", &VideoPlayerManager::Ended)
      .Op("VideoLoaded", &VideoPlayerManager::VideoLoaded)
      .Op("VideoError", &VideoPlayerManager::VideoError)
      .Op("SharePage", &VideoPlayerManager::SharePage)
      .Op("ShowVideoError", &VideoPlayerManager::ShowVideoError)
      .Op("RetryVideo", &VideoPlayerManager::RetryVideo)
      .Op("SetVideoType", &VideoPlayerManager::SetVideoType)
      .Op("SetVideoMenuPlayer", &VideoPlayerManager::SetVideoMenuPlayer)
      .Op("SetAllTimer", &VideoPlayerManager::SetAllTimer)
      .Op("SetAutomaticTimerAndPlay", &VideoPlayerManager::SetAutomaticTimerAndPlay);
}
