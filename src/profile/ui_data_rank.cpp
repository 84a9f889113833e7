#include "profile/ui_data_rank.h"

#include "engine/object.h"
#include "engine/registry.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"

void UiDataRank::OnEnabled() {
  auto* data = GameDataManager::Instance();
  if (!data) return;
  UpdateRank(GameDataManager::GetRankInfo(data->dataPlayer.rank));
  subscription_ = data->OnChangeRank.Subscribe([this](const RankInfo& rank) { UpdateRank(rank); });
}

void UiDataRank::OnDisabled() {
  if (GameDataManager::Instance()) subscription_.Reset();
}

void UiDataRank::UpdateRank(const RankInfo& rank) {
  if (rankSprite) rankSprite->spriteName = rank.rankspritename;
  if (rankText) rankText->SetText(rank.rankname);
}

void UiDataRank::Describe(TypeBuilder<UiDataRank>& t) {
  t.Field("rankText", &UiDataRank::rankText)
      .Field("rankSprite", &UiDataRank::rankSprite)
      .Op("UpdateRank", &UiDataRank::UpdateRank);
}
