// "Preparar la noche" as a player runs it, with the real binary: every video reaches the device,
// and afterwards a run whose store cannot be reached plays every challenge of a box from the cache.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

#include "app_fixture.h"
#include "video/video_container.h"

namespace fs = std::filesystem;

namespace {
// A port nobody listens on.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

const char* kBoxRows[] = {"Situacion", "Silaba", "Categoria", "Unatras", "Instrucciones"};

std::string NightScript() {
  std::string s = "scene 3-mainmenu-screen\ntap Canvas/Tutorial/Skip\ntap Canvas/Night/Open\n"
                  "tap Canvas/Night/Content/Start\nuntil 240 @NightDownloadManager.percent 100\n"
                  "print Canvas/Night/Content/Message.text\nprint Canvas/Night/Content/Progress/Label.text\n";
  for (const char* row : kBoxRows) s += std::string("print Canvas/Night/Content/Boxes/") + row + ".text\n";
  return s;
}

// Every file of the cache folder, each a whole video and none a temporary name.
void ExpectOnlyWholeVideos(const fs::path& cache, size_t count) {
  size_t files = 0;
  for (auto& e : fs::directory_iterator(cache)) {
    ++files;
    EXPECT_EQ(e.path().string().find(".partial"), std::string::npos) << e.path();
    EXPECT_EQ(VideoFileProblem(e.path().string()), "") << e.path();
  }
  EXPECT_EQ(files, count);
}

TEST(NightDownload, AFreshDeviceGetsEveryVideoAndAClosedStoreThenPlaysABoxWithoutRequests) {
  TempDir temp;
  fs::path data = temp.path() / "data";
  std::ifstream sheet(std::string(QB_ASSETS_DIR) + "/catalogue/challenges.json");
  auto catalogue = nlohmann::json::parse(sheet);
  const size_t videos = catalogue["dataArray"].size() + 5;  // and the five instruction videos
  RunResult night = RunBinary("--headless --data-dir " + data.string() + " --script " + temp.Write("night.txt", NightScript()));
  ASSERT_EQ(night.status, 0) << night.output;
  EXPECT_NE(night.output.find("Canvas/Night/Content/Message.text=Todo listo: los vídeos se pueden ver sin conexión."),
            std::string::npos)
      << night.output;
  EXPECT_TRUE(std::regex_search(night.output, std::regex("Progress/Label.text=" + std::to_string(videos) + " de " + std::to_string(videos) + " vídeos · [0-9]+,[0-9] MB de "
                                                         "[0-9]+,[0-9] MB · 100 %")))
      << night.output;
  for (const char* row : kBoxRows)
    EXPECT_TRUE(std::regex_search(night.output, std::regex(std::string("Boxes/") + row +
                                                           ".text=[^:]+: Listo sin conexión · [0-9]+,[0-9] MB\n")))
        << row << "\n" << night.output;
  ExpectOnlyWholeVideos(data / "Data", videos);

  // Every challenge of the Situación box, then an instruction video, with no store to reach.
  std::string play = "scene 2-MainGameScreen\n";
  int challenges = 0;
  for (auto& c : catalogue["dataArray"]) {
    if (c["typecode"] != "situacion") continue;
    ++challenges;
    play += "set @VideoPlayerManager.codeQR " + c.dump() +
            "\ncall @VideoPlayerManager.SetVideoDownloadAndPlay @VideoPlayerManager.codeQR"
            "\nuntil 20 @MediaPlayer.state PLAYING\nprint @MediaPlayer.m_strFileName\n";
  }
  play += "call @NewVideoManager.DownloadStream instructions%2Fcomo-jugar.mp4?v=1\nframes 2\n"
          "print @NewVideoManager.m_strFileName\n";
  std::string store = "http://127.0.0.1:" + std::to_string(ClosedPort());
  RunResult offline = RunBinary("--headless --data-dir " + data.string() + " --content-store " + store +
                                " --script " + temp.Write("offline.txt", play));
  ASSERT_EQ(offline.status, 0) << offline.output;
  EXPECT_GT(challenges, 40);
  std::regex played("@MediaPlayer.m_strFileName=file://" + (data / "Data").string() + "/challenges%2F[a-z0-9]+\\.mp4\\?v=1\n");
  EXPECT_EQ(std::distance(std::sregex_iterator(offline.output.begin(), offline.output.end(), played), std::sregex_iterator()),
            challenges)
      << offline.output;
  EXPECT_NE(offline.output.find("@NewVideoManager.m_strFileName=file://" + (data / "Data").string() + "/como-jugar.mp4"),
            std::string::npos);
  EXPECT_EQ(offline.output.find("Couldn't connect"), std::string::npos) << "no request was made";
  EXPECT_EQ(offline.output.find("Failed to connect"), std::string::npos) << "no request was made";
}
}  // namespace
