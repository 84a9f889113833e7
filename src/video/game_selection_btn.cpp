/*
 * Sets the shared video screen's layout, then draws a random challenge from the catalogue and has
 * the screen play it. A missing screen, catalogue or challenge ends the action quietly. SetInitial
 * dims the button and blocks clicks, and VideoIsLoaded is its counterpart that undoes both.
 */
#include "video/game_selection_btn.h"

#include "catalogue/box_codes.h"
#include "catalogue/qr_scanner_manager.h"
#include "engine/object.h"
#include "toolkit/click_area.h"
#include "toolkit/sprite.h"
#include "toolkit/value_tweens.h"
#include "video/video_player_manager.h"

void GameSelectionBtn::OnCreated() { t_collider = object().GetComponent<ClickArea>(); }

void GameSelectionBtn::SelectRandomQRAndPlay(const std::string& codetype) {
  // Comes before the draw, so the layout stays changed even when no challenge is found.
  SetTypeVideo();
  auto code = GetRandomCodeFromMain(codetype);
  if (!code) return;
  if (auto* screen = VideoPlayerManager::Instance()) screen->SetCodeandPlay(*code);
}

std::optional<QRCodeData> GameSelectionBtn::GetRandomCodeFromMain(const std::string& code) {
  auto* catalogue = QRScannerManager::Instance();
  if (!catalogue) return std::nullopt;
  const QRCodeData* found = catalogue->FoundQRCode(DrawChallengeId(code));
  if (!found) return std::nullopt;
  // Returned by value, so the caller does not hold a pointer obtained from the catalogue.
  return *found;
}

void GameSelectionBtn::SetTypeVideo() {
  auto* screen = VideoPlayerManager::Instance();
  if (!screen) return;
  screen->SetVideoType(videoType);
  screen->typevideocall = videoType;
}

// Also runs at the first run and on disabling, so a button switched off while dimmed does not stay
// blocked.
void GameSelectionBtn::VideoIsLoaded() {
  if (t_background)
    if (auto* tween = t_background->object().GetComponent<ColorTween>()) tween->PlayForward();
  if (t_collider) t_collider->SetEnabled(true);
}

void GameSelectionBtn::SetInitial() {
  // Puts the tween's start colour on the sprite directly, without playing the tween.
  if (t_background)
    if (auto* tween = t_background->object().GetComponent<ColorTween>()) t_background->color = tween->from;
  if (t_collider) t_collider->SetEnabled(false);
}

void GameSelectionBtn::Describe(TypeBuilder<GameSelectionBtn>& t) {
  t.Field("t_background", &GameSelectionBtn::t_background)
      .Field("videoType", &GameSelectionBtn::videoType)
      .Op("SelectRandomQRAndPlay", &GameSelectionBtn::SelectRandomQRAndPlay)
      .Op("SetTypeVideo", &GameSelectionBtn::SetTypeVideo)
      .Op("VideoIsLoaded", &GameSelectionBtn::VideoIsLoaded)
      .Op("SetInitial", &GameSelectionBtn::SetInitial);
}
