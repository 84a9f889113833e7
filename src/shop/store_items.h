#pragma once
// The store content file: every item the shop shows or grants, one list per shop list, one row per
// item of that list's kind. JSON under assets/shop/; see assets/shop/store.json.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "profile/data_store_item.h"

using StoreItemList = std::vector<std::shared_ptr<const DataStoreItem>>;

struct StoreItems {
  StoreItemList Offers;       // generic items (DataStoreItem)
  StoreItemList Skins;        // DataSkin
  StoreItemList SkillsSpeed;  // DataSkills; row k stands for level k
  StoreItemList SkillsPower;
  StoreItemList SkillsShield;
  StoreItemList Packs;           // DataPacks; their items name rows of the other lists
  StoreItemList Credits;         // DataCredits
  StoreItemList PremiumCredits;  // DataPremiumCredits

  // Parses strictly: every row needs its kind's columns with their types, no unknown column, a
  // usable id, a price from 0 to 1000000 and pictures that exist; skins say "skin" in their id,
  // skill rows their skill's word and their level as their position. On any fault returns none
  // and logs one line naming the list and the row. A missing list is an empty one.
  static std::optional<StoreItems> Parse(const std::string& jsonText, const std::string& sourceName);
  // Reads a file: an absolute path, or one relative to the packaged assets folder.
  static std::optional<StoreItems> Load(const std::string& path);
};

// An item's fields as JSON, by its kind (a pack lists its items' ids): what the driver prints.
nlohmann::json ItemJson(const DataStoreItem& item);
nlohmann::json ItemsJson(const StoreItemList& items);
