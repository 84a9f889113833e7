// "Preparar la noche" as a player runs it, with the real binary: every video reaches the device,
// and afterwards a run whose store cannot be reached plays every challenge of a box from the cache.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
  // Leaving the port at zero makes bind pick a free one, and getsockname then reports which. Since
  // listen is never called and the socket is closed, connecting to that port is refused at once
  // instead of hanging.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
  EXPECT_TRUE(bound);
  // The kernel fills the port in network byte order.
  return ntohs(addr.sin_port);
}

// Object names of the box rows, not their visible titles: the object "Situacion" shows
// "Situación". They serve both to build the script's print commands and to find the printed lines.
const char* kBoxRows[] = {"Situacion", "Silaba", "Categoria", "Unatras", "Instrucciones"};

// Waits for 100 percent before printing, so it suits runs where the download can finish. Each
// print leaves a "path.text=value" line in the output, which the tests then search for.
std::string NightScript() {
  std::string s = std::string(kPastFirstStart) +
                  "tap Canvas/Night/Open\n"
                  "tap Canvas/Night/Content/Start\nuntil 240 @NightDownloadManager.percent 100\n"
                  "print Canvas/Night/Content/Message.text\nprint Canvas/Night/Content/Progress/Label.text\n";
  for (const char* row : kBoxRows) s += std::string("print Canvas/Night/Content/Boxes/") + row + ".text\n";
  return s;
}

// Every file of the cache folder, each a whole video and none a temporary name.
void ExpectOnlyWholeVideos(const fs::path& cache, size_t count) {
  // Entries are counted as well as checked, since a folder with missing videos would pass the
  // checks on each entry alone.
  size_t files = 0;
  for (auto& e : fs::directory_iterator(cache)) {
    ++files;
    // A folder or FIFO left under a partial name counts as an entry too and is caught here.
    EXPECT_EQ(e.path().string().find(".partial"), std::string::npos) << e.path();
    EXPECT_EQ(VideoFileProblem(e.path().string()), "") << e.path();
  }
  EXPECT_EQ(files, count);
}

// Two runs of the binary share one data folder: the first fills it, the second gets a store
// address that refuses connections, so whatever plays there must come from the disk.
TEST(NightDownload, AFreshDeviceGetsEveryVideoAndAClosedStoreThenPlaysABoxWithoutRequests) {
  TempDir temp;
  fs::path data = temp.path() / "data";
  std::ifstream sheet(std::string(QB_ASSETS_DIR) + "/catalogue/challenges.json");
  auto catalogue = nlohmann::json::parse(sheet);
  // One video per row of the sheet: 200 rows would make 206 expected files.
  const size_t videos = catalogue["dataArray"].size() + 6;  // and the six instruction videos
  RunResult night =
      RunBinary("--headless --data-dir " + data.string() + " --script " + temp.Write("night.txt", NightScript()));
  // Fatal, because the second run means nothing without a filled cache.
  ASSERT_EQ(night.status, 0) << night.output;
  EXPECT_NE(night.output.find("Canvas/Night/Content/Message.text=Todo listo: los vídeos se pueden ver sin conexión."),
            std::string::npos)
      << night.output;
  // The same number must stand on both sides of "de", so a total that disagrees with the sheet
  // fails even at 100 %. The sizes are matched by shape alone, with a decimal comma.
  EXPECT_TRUE(std::regex_search(
      night.output, std::regex("Progress/Label.text=" + std::to_string(videos) + " de " + std::to_string(videos) +
                               " vídeos · [0-9]+,[0-9] MB de "
                               "[0-9]+,[0-9] MB · 100 %")))
      << night.output;
  // The part before the colon is the row's visible title, which the pattern leaves open.
  for (const char* row : kBoxRows)
    EXPECT_TRUE(std::regex_search(
        night.output, std::regex(std::string("Boxes/") + row + ".text=[^:]+: Listo sin conexión · [0-9]+,[0-9] MB\n")))
        << row << "\n"
        << night.output;
  ExpectOnlyWholeVideos(data / "Data", videos);

  // Every challenge of the Situación box, then an instruction video, with no store to reach.
  std::string play = "scene 2-MainGameScreen\n";
  // Counted from the same loop that writes the script, so the number of expected plays follows the
  // catalogue.
  int challenges = 0;
  for (auto& c : catalogue["dataArray"]) {
    if (c["typecode"] != "situacion") continue;
    ++challenges;
    // Each challenge is stored in codeQR as its whole JSON object and then passed back as the
    // argument. Waiting for PLAYING before the print ensures that the file name belongs to this
    // challenge and that the next one starts after it.
    play += "set @VideoPlayerManager.codeQR " + c.dump() +
            "\ncall @VideoPlayerManager.SetVideoDownloadAndPlay @VideoPlayerManager.codeQR"
            "\nuntil 20 @MediaPlayer.state PLAYING\nprint @MediaPlayer.m_strFileName\n";
  }
  // This goes through the other video manager, and the stored name it expects further down has no
  // "instructions%2F" part, unlike the challenges, which keep their folder in the name.
  play +=
      "call @NewVideoManager.DownloadStream instructions%2Fcomo-jugar.mp4?v=1\nframes 2\n"
      "print @NewVideoManager.m_strFileName\n";
  std::string store = "http://127.0.0.1:" + std::to_string(ClosedPort());
  RunResult offline = RunBinary("--headless --data-dir " + data.string() + " --content-store " + store + " --script " +
                                temp.Write("offline.txt", play));
  ASSERT_EQ(offline.status, 0) << offline.output;
  // Without a lower bound, a filter that matched no row would let the count below pass as 0 equal
  // to 0.
  EXPECT_GT(challenges, 40);
  std::regex played("@MediaPlayer.m_strFileName=file://" + (data / "Data").string() +
                    "/challenges%2F[a-z0-9]+\\.mp4\\?v=1\n");
  // Counts the matching lines; a default-made iterator marks the end. A challenge played from an
  // http address would not match and would leave the count short.
  EXPECT_EQ(
      std::distance(std::sregex_iterator(offline.output.begin(), offline.output.end(), played), std::sregex_iterator()),
      challenges)
      << offline.output;
  EXPECT_NE(
      offline.output.find("@NewVideoManager.m_strFileName=file://" + (data / "Data").string() + "/como-jugar.mp4"),
      std::string::npos);
  // Two wordings of a refused connection are searched for, as either would show that a request was
  // tried.
  EXPECT_EQ(offline.output.find("Couldn't connect"), std::string::npos) << "no request was made";
  EXPECT_EQ(offline.output.find("Failed to connect"), std::string::npos) << "no request was made";
}
}  // namespace

namespace {
// A data folder as a hostile user or a crash could leave it: folders and FIFOs under the names of a
// download's partial files, its record, the installation time and the database's index, and a cut
// copy under a video's name. The night still ends with every video whole, and the game screen opens.
TEST(NightDownload, AHostileDataFolderNeitherStopsNorBlocksTheNightOrTheGame) {
  TempDir temp;
  fs::path data = temp.path() / "data", cache = data / "Data";
  fs::create_directories(cache);
  // Joined with a digit these give a cached file's name: "1" makes
  // "challenges%2Fqvsitu0001.mp4?v=1".
  const std::string video = "challenges%2Fqvsitu000", suffix = ".mp4?v=1";
  // The inner folder keeps this one from being empty, so a plain remove of the path fails and its
  // contents have to be deleted too.
  fs::create_directories(cache / (video + "1" + suffix + ".partial.info") / "inner");
  // Opening a FIFO normally blocks until the other end is opened, which here would be never.
  ASSERT_EQ(::mkfifo((cache / (video + "2" + suffix + ".partial")).c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((cache / (video + "3" + suffix + ".partial.info")).c_str(), 0644), 0);
  // The packaged file holds the bytes expected in the cache at the end.
  std::ifstream packaged(std::string(QB_ASSETS_DIR) + "/videos/challenges/qvsitu0004.mp4", std::ios::binary);
  std::string whole(std::istreambuf_iterator<char>(packaged), {});
  // The temporary stream closes at the end of this statement, so the 1000 bytes are on disk before
  // the binary starts. The name is the final one, without ".partial", so the name alone would pass
  // it off as finished.
  std::ofstream(cache / (video + "4" + suffix), std::ios::binary) << whole.substr(0, 1000);
  ASSERT_EQ(::mkfifo((data / "installation_time").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((data / "savegame.sqlite-shm").c_str(), 0644), 0);
  // A folder where the program keeps a regular file, as the last check of this test shows.
  fs::create_directories(data / "verified_videos");
  std::ifstream sheet(std::string(QB_ASSETS_DIR) + "/catalogue/challenges.json");
  const size_t videos = nlohmann::json::parse(sheet)["dataArray"].size() + 6;
  // Killed if anything blocks, rather than holding the test run.
  RunResult r = RunBinary("--headless --data-dir " + data.string() + " --script " +
                              temp.Write("night.txt", NightScript() + "scene 2-MainGameScreen\nframes 5\n"),
                          "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 240");
  // A run killed by the timeout ends with a non-zero status and stops here.
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Canvas/Night/Content/Message.text=Todo listo: los vídeos se pueden ver sin conexión."),
            std::string::npos)
      << r.output;
  for (const char* row : kBoxRows)
    EXPECT_TRUE(std::regex_search(
        r.output, std::regex(std::string("Boxes/") + row + ".text=[^:]+: Listo sin conexión · [0-9]+,[0-9] MB\n")))
        << row;
  // The planted folder and FIFOs have ".partial" in their names, so this also proves that they are
  // gone.
  ExpectOnlyWholeVideos(cache, videos);
  std::ifstream stored(cache / (video + "4" + suffix), std::ios::binary);
  // Compared inside EXPECT_TRUE so that a failure does not print the bytes of two videos.
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(stored), {}) == whole) << "the cut copy was fetched again";
  // The FIFO and the folder planted under these names must have been replaced by real files.
  for (const char* name : {"installation_time", "verified_videos"})
    EXPECT_TRUE(fs::is_regular_file(data / name)) << name;
}
}  // namespace

namespace {
// Runs a shell script, stdout and stderr together.
RunResult Shell(const std::string& script) {
  RunResult r;
  // The text follows "sh ", so it may be a script's path or a "-c '...'" command.
  FILE* pipe = popen(("sh " + script + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  // The output is read to its end first; pclose then waits for the child and returns a raw wait
  // status, which has to be decoded. A shell killed by a signal becomes -1.
  int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// A small disk of its own for the data folder: a tmpfs in a private mount namespace, so nothing
// outlives the test, filled by the night download and then made read-only.
TEST(NightDownload, AFullOrReadOnlyDataFolderSaysSoKeepsWhatIsStoredAndStreams) {
  // The script waits for this exact text on the status label, so it must match the screen to the
  // letter.
  const std::string kNoRoom =
      "No hay sitio para guardar el vídeo (disco lleno o carpeta de datos sin permiso de escritura). "
      "Se reproduce sin guardarlo.";
  // Mounting needs privileges, which unshare -r grants by mapping the user to root inside a new
  // namespace. The probe uses the same options as the real run.
  if (Shell("-c 'unshare -rm true'").status != 0) GTEST_SKIP() << "this machine cannot make a mount namespace";
  TempDir temp;
  fs::path data = temp.path() / "data";
  fs::create_directories(data);
  // Waits for the manager to stop rather than for 100 percent, which a full disk never reaches.
  std::string night = temp.Write("night.txt", std::string(kPastFirstStart) +
                                                  "tap Canvas/Night/Open\ntap Canvas/Night/Content/Start\n"
                                                  "until 120 @NightDownloadManager.running false\n"
                                                  "print Canvas/Night/Content/Message.text\n"
                                                  "print Canvas/Night/Content/Boxes/Situacion.text\n");
  // The first challenge of the sheet was stored before the disk filled; the last one was not.
  std::string play =
      temp.Write("play.txt",
                 "scene 2-MainGameScreen\n"
                 "set @VideoPlayerManager.codeQR {\"id\":\"QVSITU0001\",\"url\":\"challenges%2Fqvsitu0001.mp4?v=1\"}\n"
                 "call @VideoPlayerManager.SetVideoDownloadAndPlay @VideoPlayerManager.codeQR\n"
                 "until 20 @MediaPlayer.state PLAYING\nprint @MediaPlayer.m_strFileName\n"
                 "set @VideoPlayerManager.codeQR {\"id\":\"QVSUNA0037\",\"url\":\"challenges%2Fqvsuna0036.mp4?v=1\"}\n"
                 "call @VideoPlayerManager.SetVideoDownloadAndPlay @VideoPlayerManager.codeQR\n"
                 "until 20 Canvas/VideoScreen/Surface/Status.text " +
                     kNoRoom +
                     "\n"
                     "until 20 @MediaPlayer.state PLAYING\nprint @MediaPlayer.m_strFileName\n");
  std::string app = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + QB_APP_BINARY +
                    " --headless --data-dir " + data.string();
  // Both runs happen inside one namespace, as the tmpfs exists only there. With set -e a failed
  // mount or first run ends the script, so a zero status covers every step. The text gets wrapped
  // in single quotes below and so must not contain one.
  std::string inner = "set -e; mount -t tmpfs -o size=1500k tmpfs " + data.string() + "; " + app + " --script " +
                      night + "; mount -o remount,ro " + data.string() + "; " + app + " --script " + play;
  RunResult r = Shell(temp.Write("disk.sh", "exec unshare -rm sh -c '" + inner + "'\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Message.text=No queda sitio en el dispositivo (o la carpeta de datos no se puede escribir). "
                          "Los vídeos ya guardados se conservan."),
            std::string::npos)
      << r.output;
  // At least one video must have fitted, or the stored playback checked next would have nothing to
  // use.
  EXPECT_TRUE(std::regex_search(r.output, std::regex("Situacion.text=Situación: [1-9][0-9]* de [0-9]+ vídeos")))
      << r.output;
  EXPECT_NE(r.output.find("m_strFileName=file://" + data.string() + "/Data/challenges%2Fqvsitu0001.mp4?v=1\n"),
            std::string::npos)
      << "a stored video still plays from the device\n"
      << r.output;
  // The two playbacks print the same property, so the scheme tells them apart: file for the stored
  // one, http for this one. The port is left open because the script does not set it.
  EXPECT_TRUE(std::regex_search(
      r.output, std::regex("m_strFileName=http://127\\.0\\.0\\.1:[0-9]+/challenges%2Fqvsuna0036\\.mp4\\?v=1\n")))
      << "one that cannot be stored is streamed\n"
      << r.output;
}
}  // namespace
