#pragma once
// Shows the player's premium credits on a label while enabled and follows OnChangePremiumCredits.
#include "engine/ref.h"
#include "profile/profile_display.h"

class Label;
template <class T>
class TypeBuilder;

class UiDataPremiumCredits : public ProfileDisplay<int> {
 public:
  Ref<Label> creditPremiumText;
  void UpdateCredits(int value);

  static void Describe(TypeBuilder<UiDataPremiumCredits>& t);

 protected:
  void OnCreated() override;
  DataPlayerEvent<int>& Announcer(GameDataManager& data) const override { return data.OnChangePremiumCredits; }
  Shown Current(const GameDataManager& data) const override { return data.dataPlayer.premiumcredits; }
  void Show(int value) override { UpdateCredits(value); }
};
