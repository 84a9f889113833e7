#pragma once
// A premium-credit item; it has no data of its own.
#include "profile/data_store_item.h"

struct DataPremiumCredits : DataStoreItem {};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DataPremiumCredits, id, nameitem, price, rankrequirement, isavailable,
                                                isPremiumPrice, description, spritename, discount)
