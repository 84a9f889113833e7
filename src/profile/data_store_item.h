#pragma once
// A store item: read-only content shared by reference (shop lists, shop widgets, ad rewards).
// The kinds derive from it; narrow with dynamic_cast to read a kind's own fields.
#include <string>

#include <nlohmann/json.hpp>

struct DataStoreItem {
  std::string id;  // the shop reads words inside it ("skin", "speed", ...), case-sensitively
  std::string nameitem;
  float price = 0;  // paid as a whole number, cut toward zero
  int rankrequirement = 0;
  bool isavailable = false;
  bool isPremiumPrice = false;
  std::string description;
  std::string spritename;
  float discount = 0;

  virtual ~DataStoreItem() = default;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DataStoreItem, id, nameitem, price, rankrequirement, isavailable,
                                                isPremiumPrice, description, spritename, discount)
