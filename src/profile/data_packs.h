#pragma once
// A bundle of items. The list is kept with the content; nothing is granted from it.
#include <memory>
#include <vector>

#include "profile/data_store_item.h"

struct DataPacks : DataStoreItem {
  std::vector<std::shared_ptr<const DataStoreItem>> items;
};
