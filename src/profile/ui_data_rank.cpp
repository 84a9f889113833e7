/*
 * Puts one rank row on the widgets, the badge's picture name on the sprite and the rank's name on
 * the label; either widget may be absent.
 */
#include "profile/ui_data_rank.h"

#include "engine/object.h"
#include "engine/registry.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"

void UiDataRank::UpdateRank(const RankInfo& rank) {
  if (rankSprite) rankSprite->spriteName = rank.rankspritename;
  if (rankText) rankText->SetText(rank.rankname);
}

void UiDataRank::Describe(TypeBuilder<UiDataRank>& t) {
  t.Field("rankText", &UiDataRank::rankText)
      .Field("rankSprite", &UiDataRank::rankSprite)
      .Op("UpdateRank", &UiDataRank::UpdateRank);
}
