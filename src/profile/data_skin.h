#pragma once
// A cosmetic skin: a look of the die. Its id and look are read by the system; the statistics are
// content data. The look is only declared here, so the records stay plain for the profile.
#include <memory>

#include <nlohmann/json.hpp>

#include "profile/data_store_item.h"

struct DiceLook;

struct DataSkin : DataStoreItem {
  std::shared_ptr<const DiceLook> skinobject;  // the skin's graphic: how the die is drawn with it
  int speedlvl = 0;
  int powerlvl = 0;
  int chargespeedlvl = 0;
  int distancelvl = 0;
  int shieldlvl = 0;
  int combolvl = 0;
  int ultrapowerlvl = 0;
  int typeelement = 0;
};

// Its fields as JSON, the look's with them (shop/store_items.cpp).
void to_json(nlohmann::json& j, const DataSkin& skin);
