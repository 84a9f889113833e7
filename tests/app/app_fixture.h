#pragma once
// Runs the real app: in process through the scripted driver, or as the built binary.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/app_options.h"
#include "app/backends.h"
#include "app/driver.h"
#include "engine/assets.h"
#include "support/runtime.h"

void RegisterAllComponents();

// The app's backend modules, for the in-process runs (the binary finds them beside itself).
inline const bool kBuiltModules = setenv("QB_MODULE_DIR", QB_MODULE_BUILD_DIR, 0) == 0;

// The app's real backends for an in-process headless run on `dataDir`, with the tree's assets.
inline std::unique_ptr<Backends> MakeHeadlessBackends(const std::filesystem::path& dataDir) {
  Assets::SetRoot(QB_ASSETS_DIR);
  AppOptions options;
  options.headless = true;
  options.dataDir = dataDir.string();
  std::string error;
  auto backends = Backends::Make(options, &error);
  EXPECT_NE(backends, nullptr) << error;
  return backends;
}

// Runs script lines through the driver, which must carry out every one; returns what they printed.
inline std::string RunScript(ScriptDriver& driver, const std::string& script, const std::string& name) {
  std::istringstream in(script);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = driver.Run(in, name);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0) << err;
  return out;
}

struct RunResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs the quimbaro binary with arguments (already quoted as needed).
inline RunResult RunBinary(const std::string& args,
                           const std::string& env = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy") {
  RunResult r;
  std::string command = env + " " + QB_APP_BINARY + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.output.append(buffer.data(), n);
  int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("qb_app_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& text) const {
    auto file = path_ / name;
    FILE* f = fopen(file.c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
    return file.string();
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// A first start on the main menu, as a player goes through it: the consent question declined and
// the tutorial skipped, each tapped once it has faded in.
inline constexpr const char* kPastFirstStart =
    "scene 3-mainmenu-screen\nframes 2\ntap Canvas/Consent/Dialog/Decline\nwait 0.5\ntap Canvas/Tutorial/Skip\nwait "
    "0.5\n";
