#pragma once
// A skill level in the shop: shows the entry for the player's next level ("Lvl N", a slider at
// N/19, a lock while the rank is too low) and buys it. The shop then points the widget at the
// following level; at the top of its list the widget says so and takes no more payment.
// UiPurchaseSpeed, UiPurchasePower and UiPurchaseShield are the three skills' widgets.
#include "engine/ref.h"
#include "shop/ui_purchase_item.h"

class Slider;

class UiPurchaseSkill : public UiPurchaseItem {
 public:
  Ref<Slider> sliderLevel;
  Ref<Object> ranklocker;
  Ref<Label> rankrequtext;
  Ref<Label> leveltext;

  void Initialize(std::shared_ptr<const DataStoreItem> item) override;
  void BuyItemCredits() override;
  void BuyItemPremiumCredits() override;
  // Initialize again with the item it holds.
  // The skill widgets' own operation, beside the base's Reinitialize (a different one).
  virtual void ReInitialize();  // NOLINT(bugprone-virtual-near-miss)

  static void Describe(TypeBuilder<UiPurchaseSkill>& t);

 private:
  void PayAndGrant(bool premium);
};

class UiPurchaseSpeed : public UiPurchaseSkill {
 public:
  void Initialize(std::shared_ptr<const DataStoreItem> item) override;
};

class UiPurchasePower : public UiPurchaseSkill {
 public:
  void Initialize(std::shared_ptr<const DataStoreItem> item) override;
};

class UiPurchaseShield : public UiPurchaseSkill {
 public:
  void Initialize(std::shared_ptr<const DataStoreItem> item) override;
};
