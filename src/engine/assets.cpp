#include "engine/assets.h"

#include <cstdlib>

namespace {
std::filesystem::path& RootRef() {
  static std::filesystem::path root = [] {
    if (const char* env = std::getenv("QB_ASSETS_DIR")) return std::filesystem::path(env);
    return std::filesystem::path("assets");
  }();
  return root;
}
}  // namespace

const std::filesystem::path& Assets::Root() { return RootRef(); }
void Assets::SetRoot(std::filesystem::path root) { RootRef() = std::move(root); }
