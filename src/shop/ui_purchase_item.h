#pragma once
// A shop entry: shows one store item (picture, name, price), checks the player's rank and balance
// when bought, reports what is missing, pays and asks the shop for the grant. The kinds (credit
// packs, offers, skill levels, skins) add what their items need. The scene wires a purchase:
// button -> PreBuy; OnPreBuyClicked -> OpenConfirmationPanel; the panel's button -> Buy;
// OnCreditPurchase -> BuyItemCredits; OnPremiumCreditPurchase -> BuyItemPremiumCredits.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/hook.h"
#include "engine/ref.h"
#include "profile/data_store_item.h"

class Label;
class Object;
class Sprite;
template <class T>
class TypeBuilder;

class UiPurchaseItem : public Component {
 public:
  std::shared_ptr<const DataStoreItem> dataitem;
  Ref<Sprite> spriteImagename;
  Ref<Label> nameitem;
  Ref<Label> price;
  Ref<Label> description;  // optional: the item's description
  Hook<> OnCreditPurchase;
  Hook<> OnPremiumCreditPurchase;
  Hook<> OnInsuifficentCredit;  // premium-priced items only
  Hook<> OnInsuifficentRank;
  Hook<> OnPreBuyClicked;

  virtual void Initialize(std::shared_ptr<const DataStoreItem> item);
  virtual void Reinitialize();
  virtual void PreBuy();
  // The check: rank first, then the balance of the price's currency; raises the outcome hook.
  virtual void Buy();
  // Pay and grant. Offers grant nothing and cost nothing.
  virtual void BuyItemCredits();
  virtual void BuyItemPremiumCredits();

  void OpenConfirmationPanel();
  void PayCredit(int price);
  void PayPremiumCredit(int price);
  void ShowNoCredits();
  void ShowNoRank();

  static void Describe(TypeBuilder<UiPurchaseItem>& t);

 protected:
  void OnEnabled() override;

  // The item as its kind, or null when it is another kind.
  template <class T>
  const T* ItemAs() const;
  // Shows `locker` with "Rank N is required" while the player's rank is below the item's requirement.
  void ApplyRankLock(Object* locker, Label* text) const;
  // Takes the price in the item's own currency when the player has the rank and the balance for it;
  // false (and nothing paid) otherwise. Callers pay only for a grant that will happen, right before
  // it, so the grant's store of the player record holds the payment too.
  bool PayPrice(bool premium);

 private:
  void ShowItem();
};

template <class T>
const T* UiPurchaseItem::ItemAs() const {
  return dynamic_cast<const T*>(dataitem.get());
}
