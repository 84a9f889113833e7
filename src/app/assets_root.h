#pragma once
// Where the app finds its packaged assets, relative to its own binary: no path of the build
// machine is compiled in, so an installed or moved copy finds its own.
#include <filesystem>
#include <string>

// The assets folder: `given` when set (--assets-dir or QB_ASSETS_DIR), else the installed layout
// beside the binary (../share/quimbaro from bin/), else the build tree's (share/quimbaro beside the
// binary, a link the build makes). A folder counts when it holds scenes/. Empty, with a Spanish
// error naming where it looked, when none does.
std::filesystem::path FindAssetsRoot(const std::string& given, const std::filesystem::path& executableDir,
                                     std::string* error);

// The message catalogues' folder (LL/LC_MESSAGES/quimbaro.mo), found like the assets: the installed
// layout beside the binary (../share/locale from bin/), else the build tree's (share/locale); the
// first of them when neither holds any.
std::filesystem::path FindLocaleRoot(const std::filesystem::path& executableDir);

// The folder of the running binary.
std::filesystem::path ExecutableDir();
