/*
 * Compares the player's stored rank with the last one seen whenever the rank event fires, and
 * celebrates only a rise. A routine closes the view after `seconds`; hide_ holds its handle and is
 * 0 when none is pending.
 */
#include "profile/ui_rank_up.h"

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/service.h"
#include "platform/audio/audio.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"

void UiRankUp::OnEnabled() {
  auto* data = GameDataManager::Instance();
  if (!data) return;
  rank_ = data->dataPlayer.rank;
  rankChanged_ = data->OnChangeRank.Subscribe([this](const RankInfo& rank) {
    // The event's RankInfo only supplies what is displayed; the comparison uses the stored number.
    // With rank_ at 3, a change to 4 celebrates, while a reset to 0 just lowers the baseline, so
    // reaching 1 afterwards celebrates again.
    auto* data = GameDataManager::Instance();
    const int now = data ? data->dataPlayer.rank : rank_;
    const bool up = now > rank_;
    rank_ = now;
    if (up) Celebrate(rank);
  });
}

void UiRankUp::OnDisabled() {
  if (GameDataManager::Instance()) rankChanged_.Reset();
  hide_ = 0;
  if (view) view->SetActive(false);
}

void UiRankUp::Celebrate(const RankInfo& rank) {
  if (rankText) rankText->SetText(rank.rankname);
  if (rankSprite) rankSprite->spriteName = rank.rankspritename;
  if (view) view->SetActive(true);
  Service<IAudio>::Get().PlaySound("posButton");
  OnRankUp.Raise();
  // A second rank-up restarts the full wait; the older routine would otherwise close the new
  // celebration early.
  if (hide_) StopRoutine(hide_);
  hide_ = StartRoutine(HideLater());
}

void UiRankUp::Hide() {
  if (hide_) StopRoutine(hide_);
  hide_ = 0;
  if (view) view->SetActive(false);
}

Routine UiRankUp::HideLater() {
  co_await WaitGameTime{seconds};
  hide_ = 0;
  if (view) view->SetActive(false);
}

void UiRankUp::Describe(TypeBuilder<UiRankUp>& t) {
  t.Needs<IAudio>();
  t.Field("view", &UiRankUp::view)
      .Field("rankText", &UiRankUp::rankText)
      .Field("rankSprite", &UiRankUp::rankSprite)
      .Field("seconds", &UiRankUp::seconds)
      .Hook("OnRankUp", &UiRankUp::OnRankUp)
      .Op("Hide", &UiRankUp::Hide);
}
