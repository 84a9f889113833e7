/*
 * Gives each test its own services and data folder, and puts the earlier data folder back
 * afterwards. The constructor registers the HTTP client and the players through scopes, points the
 * file layer at the new folder and loads the sample clip that tests serve and compare with.
 */
#pragma once
// Shared set-up of the video tests: the test runtime, real libmpv (silent, fast), real libcurl, a
// counting server on 127.0.0.1 and a temporary writable data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "platform/files/files.h"
#include "platform/http/counting_server.h"
#include "platform/http/curl/curl_http.h"
#include "platform/video/mpv/mpv_video_player.h"
#include "support/runtime.h"

namespace fs = std::filesystem;

inline std::string TestClip(const std::string& name = "one_second.mp4") {
  return std::string(QB_SOURCE_DIR) + "/tests/platform/video/data/" + name;
}

// A file that cannot be opened reads as an empty string, with no error.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class VideoFixture : public testing::Test {
 protected:
  explicit VideoFixture(CurlHttpOptions httpOptions = {})
      : http(httpOptions), players(MpvOptions{"null", 8.0}), httpScope(&http), playersScope(&players) {
    MainQueue::Clear();
    Assets::SetRoot(QB_ASSETS_DIR);
    // The process id separates test programs running side by side, the counter the tests within
    // one program.
    data = fs::temp_directory_path() / ("qb_video_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(data);
    fs::create_directories(data);
    previousData = Files::DataFolder();
    Files::SetDataFolder(data.string());
    clip = ReadFile(TestClip());
  }
  ~VideoFixture() override {
    Files::SetDataFolder(previousData);
    fs::remove_all(data);
  }
  // The folder is not created here, so tests can take its absence as "nothing stored".
  fs::path Cache() const { return data / "Data"; }

  static inline int counter = 0;
  LogCapture log;
  CountingServer server;
  // The services stand before their scopes because members are built in this order and destroyed
  // in reverse: each scope ends while its service still exists.
  CurlHttp http;
  MpvVideoPlayers players;
  ServiceScope<IHttp> httpScope;
  ServiceScope<IVideoPlayers> playersScope;
  fs::path data;
  std::string previousData;
  std::string clip;
};
