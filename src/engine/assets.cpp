#include "engine/assets.h"

namespace {
std::filesystem::path& RootRef() {
  static std::filesystem::path root = std::filesystem::absolute("assets");
  return root;
}
}  // namespace

const std::filesystem::path& Assets::Root() { return RootRef(); }

void Assets::SetRoot(std::filesystem::path root) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(root, ec);
  // File addresses are made from the root, so it is kept absolute and without a trailing slash.
  RootRef() = (ec ? root : absolute).lexically_normal();
  if (RootRef().has_relative_path() && RootRef().filename().empty()) RootRef() = RootRef().parent_path();
}
