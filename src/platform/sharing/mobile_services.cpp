#include "platform/sharing/mobile_services.h"

#include <mutex>

namespace {
std::mutex gMutex;
std::string gProductPage = "quimbaro.example/juego";
}  // namespace

std::string ProductPageAddress() {
  std::lock_guard lock(gMutex);
  return gProductPage;
}

void SetProductPageAddress(std::string address) {
  std::lock_guard lock(gMutex);
  gProductPage = std::move(address);
}
