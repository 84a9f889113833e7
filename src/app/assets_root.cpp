/*
 * Picks the folders the game reads from by trying candidates in order, the installed layout before
 * the build tree, and keeping the first that holds what is looked for. These tests take an
 * error_code, so a candidate that cannot be examined is passed over instead of throwing.
 */
#include "app/assets_root.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {
bool HoldsScenes(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder / "scenes", ec);
}
}  // namespace

// QB_ASSETS_FROM_BINARY is the install's data folder relative to its binary folder ("../share/quimbaro").
fs::path FindAssetsRoot(const std::string& given, const fs::path& executableDir, std::string* error) {
  if (!given.empty()) {
    // A folder given by the caller is final: without scenes it ends the search with an error, and
    // the installed assets are not tried.
    if (HoldsScenes(given)) return given;
    if (error) *error = "la carpeta de recursos " + given + " no tiene escenas (scenes/)";
    return {};
  }
  const fs::path installed = executableDir / QB_ASSETS_FROM_BINARY;
  const fs::path buildTree = executableDir / "share/quimbaro";
  for (const auto& candidate : {installed, buildTree})
    if (HoldsScenes(candidate)) return candidate.lexically_normal();
  if (error)
    *error = "no se encuentran los recursos del juego en " + installed.lexically_normal().string() +
             "; indica su carpeta con --assets-dir";
  return {};
}

fs::path FindLocaleRoot(const fs::path& executableDir) {
  fs::path installed = (executableDir / QB_LOCALE_FROM_BINARY).lexically_normal();
  const fs::path buildTree = executableDir / "share/locale";
  std::error_code ec;
  for (const auto& candidate : {installed, buildTree})
    if (fs::exists(candidate / "es/LC_MESSAGES/quimbaro.mo", ec)) return candidate;
  // Still a usable path when no catalogue was found, where FindAssetsRoot would return an empty
  // one.
  return installed;
}

fs::path ExecutableDir() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}
