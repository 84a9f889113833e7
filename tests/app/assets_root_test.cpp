/*
 * Checks where FindAssetsRoot looks for the assets when it is given the binary's folder, with and
 * without an explicit folder. The first two tests call it directly on an install tree and a build
 * tree made in a temporary folder. The last one runs the real binary, to show that the option and
 * the environment variable reach the same check. A failed search gives an empty path and a message
 * in the error string.
 */
#include "app/assets_root.h"

#include <gtest/gtest.h>

#include "app_fixture.h"

namespace fs = std::filesystem;

namespace {
// An install tree (prefix/bin, prefix/share/quimbaro/scenes) and a build tree (build/share/quimbaro).
struct Trees {
  // Declared first because prefix and build are initialised from its path, and members are built
  // in declaration order.
  TempDir dir;
  fs::path prefix = dir.path() / "prefix";
  fs::path build = dir.path() / "build";
  Trees() {
    fs::create_directories(prefix / "bin");
    fs::create_directories(build / "share/quimbaro/scenes");
  }
  // Kept out of the constructor so that a test can search before the installed assets exist.
  void Install() const { fs::create_directories(prefix / "share/quimbaro/scenes"); }
};
}  // namespace

TEST(AssetsRoot, FoundBesideTheBinaryInstalledOrInTheBuildTree) {
  Trees t;
  std::string error;
  // Only bin exists under prefix so far, so the search fails, and its message names the folder it
  // tried and the option that overrides it.
  EXPECT_TRUE(FindAssetsRoot("", t.prefix / "bin", &error).empty());
  EXPECT_NE(error.find((t.prefix / "share/quimbaro").string()), std::string::npos) << error;
  EXPECT_NE(error.find("--assets-dir"), std::string::npos) << error;

  t.Install();
  EXPECT_EQ(FindAssetsRoot("", t.prefix / "bin", &error), t.prefix / "share/quimbaro");
  EXPECT_EQ(FindAssetsRoot("", t.build, &error), t.build / "share/quimbaro");
}

TEST(AssetsRoot, AGivenFolderWinsAndMustHoldScenes) {
  Trees t;
  t.Install();
  std::string error;
  EXPECT_EQ(FindAssetsRoot((t.build / "share/quimbaro").string(), t.prefix / "bin", &error),
            t.build / "share/quimbaro");
  // A wrong folder is an error, not a silent fall back to the installed assets.
  EXPECT_TRUE(FindAssetsRoot(t.prefix.string(), t.prefix / "bin", &error).empty());
  // The message must name both the folder that was given and the subfolder it lacks.
  EXPECT_NE(error.find(t.prefix.string()), std::string::npos) << error;
  EXPECT_NE(error.find("scenes/"), std::string::npos) << error;
}

TEST(AppBinary, TheAssetsFolderComesFromTheOptionOrItsEnvironmentAlias) {
  TempDir dir;
  std::string script = dir.Write("scene.txt", "print scene\n");
  std::string data = " --data-dir " + (dir.path() / "data").string();
  auto wrong = RunBinary("--headless --assets-dir " + dir.path().string() + data + " --script " + script);
  EXPECT_NE(wrong.status, 0);
  EXPECT_NE(wrong.output.find("no tiene escenas"), std::string::npos) << wrong.output;
  auto viaEnv = RunBinary("--headless" + data + " --script " + script,
                          "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QB_ASSETS_DIR=" + dir.path().string());
  EXPECT_NE(viaEnv.status, 0);
  EXPECT_NE(viaEnv.output.find("no tiene escenas"), std::string::npos) << viaEnv.output;
  auto right = RunBinary("--headless --assets-dir " QB_ASSETS_DIR + data + " --script " + script);
  EXPECT_EQ(right.status, 0) << right.output;
  EXPECT_NE(right.output.find("scene=1-splash-screen"), std::string::npos) << right.output;
}
