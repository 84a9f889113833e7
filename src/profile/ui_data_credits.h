/*
 * Binds the generic display to the credit balance. The value read on enabling and each later
 * announcement take the same path, through Show to UpdateCredits and the label.
 */
#pragma once
// Shows the player's credits on a label while enabled and follows OnChangeCredits.
#include "engine/ref.h"
#include "profile/profile_display.h"

class Label;
template <class T>
class TypeBuilder;

class UiDataCredits : public ProfileDisplay<int> {
 public:
  // May be empty; updates then change nothing.
  Ref<Label> creditText;
  void UpdateCredits(int value);

  static void Describe(TypeBuilder<UiDataCredits>& t);

 protected:
  void OnCreated() override;
  DataPlayerEvent<int>& Announcer(GameDataManager& data) const override { return data.OnChangeCredits; }
  Shown Current(const GameDataManager& data) const override { return data.dataPlayer.credits; }
  void Show(int value) override { UpdateCredits(value); }
};
