#pragma once
// The shop: holds the item lists and grants what a purchase buys (a skin, the next level of a
// skill, credits or premium credits) through the game data manager, storing the player record
// after every grant, with a hook for each outcome. It takes no price: the shop widgets check the
// balance and pay before asking for the grant, so one store holds both. Kept across scenes.
#include <memory>
#include <string>

#include "engine/hook.h"
#include "engine/singleton.h"
#include "shop/store_items.h"

struct DataCredits;
struct DataSkills;
struct DataSkin;
template <class T>
class TypeBuilder;

class ShopManager : public Singleton<ShopManager> {
 public:
  StoreItemList Offers;
  StoreItemList Skins;
  StoreItemList SkillsSpeed;
  StoreItemList SkillsPower;
  StoreItemList SkillsShield;
  StoreItemList Packs;  // kept, never read
  StoreItemList Credits;
  StoreItemList PremiumCredits;  // only searched by GetItemShop
  Hook<> OnCancelPurchase;
  Hook<> OnPurchaseSkillDone;
  Hook<> OnPurchaseSkinDone;
  Hook<> OnPurchaseCreditsDone;
  Hook<> OnPurchasePremiumCreditsDone;

  // Scene data: the store content file the lists come from (a file that does not load fails the scene).
  void LoadItems(const std::string& file);
  const std::string& itemsFile() const { return itemsFile_; }

  void BuyItem(const DataSkin& item);
  // The next level of every buyable skill named in the id (speed, power, shield, in that order).
  void BuyItem(const DataSkills& item);
  void BuyItem(const DataCredits& item);
  // Any other kind (offers): grants nothing.
  void BuyItem(const DataStoreItem& item);

  bool CheckItemisPurchased(const DataSkin& item) const;
  bool CheckItemisPurchased(const DataCredits& item) const;  // always false: packs sell again and again
  bool CheckItemisPurchased(const DataSkills& item) const;
  // Whether BuyItem with this level would raise any skill: a widget checks it before paying.
  bool CanRaiseLevel(const DataSkills& item) const;

  // First item with exactly this id in Skins, then Credits, PremiumCredits, Offers; null when none.
  std::shared_ptr<const DataStoreItem> GetItemShop(const std::string& iditem) const;

  static void Describe(TypeBuilder<ShopManager>& t);

 protected:
  void OnCreated() override;

 private:
  std::string itemsFile_;
};
