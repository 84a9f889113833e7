#pragma once
// One level of one skill; in a shop level list the entry at position k stands for level k.
#include <string>

#include "profile/data_store_item.h"

struct DataSkills : DataStoreItem {
  std::string nameskill;
  int level = 0;
  float value = 0;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DataSkills, id, nameitem, price, rankrequirement, isavailable,
                                                isPremiumPrice, description, spritename, discount, nameskill, level,
                                                value)
