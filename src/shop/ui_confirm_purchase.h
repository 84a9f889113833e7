#pragma once
// The purchase confirmation: repeats the pressed widget's picture, name and price, and its buy
// button runs that widget's purchase check. For an owned skin the price reads "use" / "using",
// following the skin chosen while the panel is enabled, and the question is whether to use it, not
// to buy it.
#include "engine/callback.h"
#include "engine/component.h"
#include "engine/hook.h"
#include "engine/ref.h"

class Label;
class Sprite;
class UiPurchaseItem;
class UiPurchaseSkin;
template <class T>
class TypeBuilder;

class UiConfirmPurchase : public Component {
 public:
  Ref<UiPurchaseItem> item;
  Ref<Label> itemName;
  Ref<Sprite> itemSprite;
  Ref<Label> itemPrice;
  Ref<Label> title;         // the question asked
  Ref<Label> buyLabel;      // what the buy button does
  Hook<> OnPurchaseIntent;  // after every buy press, whatever the check decided

  void Initialize(UiPurchaseItem& itemStore);
  void UseSkin(UiPurchaseSkin& skin);
  void ReinitializeItem();
  void Buy();

  static void Describe(TypeBuilder<UiConfirmPurchase>& t);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  // The question and the buy button's word: to buy, to use an owned skin, or the one in use.
  void Ask(const char* question, const char* button);
  Subscription skinSelected_;
};
