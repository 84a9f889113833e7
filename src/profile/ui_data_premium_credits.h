#pragma once
// Shows the player's premium credits on a label while enabled and follows OnChangePremiumCredits.
#include "engine/callback.h"
#include "engine/ref.h"
#include "engine/component.h"

class Label;
template <class T>
class TypeBuilder;

class UiDataPremiumCredits : public Component {
 public:
  Ref<Label> creditPremiumText;

  void UpdateCredits(int value);

  static void Describe(TypeBuilder<UiDataPremiumCredits>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Subscription subscription_;
};
