#pragma once
// A credit pack or credit reward: grants reward, cut toward zero, as premium or ordinary credits.
#include "profile/data_store_item.h"

struct DataCredits : DataStoreItem {
  bool isPremiumCreditReward = false;
  float reward = 0;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DataCredits, id, nameitem, price, rankrequirement, isavailable,
                                                isPremiumPrice, description, spritename, discount,
                                                isPremiumCreditReward, reward)
