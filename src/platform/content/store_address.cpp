#include "platform/content/store_address.h"

namespace {
std::string gAddress = "http://127.0.0.1:8080";
}

std::string ContentStoreAddress() { return gAddress; }

void SetContentStoreAddress(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  gAddress = std::move(address);
}

std::string ContentStoreUrl(const std::string& relative) { return gAddress + "/" + relative; }
