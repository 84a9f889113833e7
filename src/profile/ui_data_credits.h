#pragma once
// Shows the player's credits on a label while enabled and follows OnChangeCredits.
#include "engine/callback.h"
#include "engine/ref.h"
#include "engine/component.h"

class Label;
template <class T>
class TypeBuilder;

class UiDataCredits : public Component {
 public:
  Ref<Label> creditText;

  void UpdateCredits(int value);

  static void Describe(TypeBuilder<UiDataCredits>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Subscription subscription_;
};
