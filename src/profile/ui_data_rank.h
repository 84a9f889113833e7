/*
 * Binds the generic display to whole rank rows instead of a number. Announcements deliver a row,
 * while enabling looks one up from the player's rank number.
 */
#pragma once
// Shows the current rank's name and badge while enabled and follows OnChangeRank.
#include "engine/ref.h"
#include "profile/profile_display.h"

class Label;
class Sprite;
template <class T>
class TypeBuilder;

class UiDataRank : public ProfileDisplay<const RankInfo&> {
 public:
  Ref<Label> rankText;
  Ref<Sprite> rankSprite;
  void UpdateRank(const RankInfo& value);

  static void Describe(TypeBuilder<UiDataRank>& t);

 protected:
  DataPlayerEvent<const RankInfo&>& Announcer(GameDataManager& data) const override { return data.OnChangeRank; }
  // Shown is a plain RankInfo, since the base strips const and the reference; the looked-up row is
  // returned by value and cannot dangle.
  Shown Current(const GameDataManager& data) const override {
    return GameDataManager::GetRankInfo(data.dataPlayer.rank);
  }
  void Show(const RankInfo& value) override { UpdateRank(value); }
};
