#pragma once
// A cosmetic skin. Only its id is read by the system; the statistics are content data.
#include <string>

#include "shop/data_store_item.h"

struct DataSkin : DataStoreItem {
  std::string skinobject;  // name of the skin's graphic object
  int speedlvl = 0;
  int powerlvl = 0;
  int chargespeedlvl = 0;
  int distancelvl = 0;
  int shieldlvl = 0;
  int combolvl = 0;
  int ultrapowerlvl = 0;
  int typeelement = 0;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DataSkin, id, nameitem, price, rankrequirement, isavailable,
                                                isPremiumPrice, description, spritename, discount, skinobject,
                                                speedlvl, powerlvl, chargespeedlvl, distancelvl, shieldlvl, combolvl,
                                                ultrapowerlvl, typeelement)
