// SIGTERM (a desktop logging out) and SIGINT end the binary within a couple of seconds whatever its
// workers are doing, with the profile it holds saved first.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "app_fixture.h"
#include "platform/savegame/sqlite/sqlite_save_game_store.h"
#include "profile/data_player.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Serves the packaged manifest and holds every video request open without ever answering.
constexpr const char* kHoldingStore = R"(
import http.server, os, socketserver, sys, threading
root = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.split('?')[0].endswith('manifest.json'):
            body = open(os.path.join(root, 'manifest.json'), 'rb').read()
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            threading.Event().wait()
    def log_message(self, *args):
        pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
server = Server(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// Runs the script above in a python3 child and learns the port it was given through a pipe. If the
// pipe, the fork, the exec or the script fails, Address() stays empty, so a test asserts on it
// before going on. The child lives until the destructor.
class HoldingStore {
 public:
  HoldingStore() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The child's standard output becomes the pipe, so the port the script prints reaches the
      // parent at out[0].
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execl("/usr/bin/python3", "python3", "-c", kHoldingStore, (std::string(QB_ASSETS_DIR) + "/videos").c_str(),
            nullptr);
      // Reached only when execl fails. _exit skips the exit handlers and buffered output copied
      // from the test process, which exit would run a second time.
      _exit(127);
    }
    // The parent has to drop its own write end: while it stayed open, a child that died before
    // printing would never give end of file, and the read below would block for good.
    close(out[1]);
    std::string port;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') port += c;
    close(out[0]);
    if (!port.empty()) address_ = "http://127.0.0.1:" + port + "/";
  }
  ~HoldingStore() {
    // The guard matters: kill with -1, the value left by a failed pipe or fork, would signal every
    // process this user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would hold the same pid, and both destructors would kill and reap it.
  HoldingStore(const HoldingStore&) = delete;
  HoldingStore& operator=(const HoldingStore&) = delete;
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// Polls every 20 ms. The predicate runs at least once, even with zero seconds, and not again after
// it has returned true, which EndWith relies on because its predicate reaps the child.
bool WaitFor(const std::function<bool()>& pred, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!pred()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The binary, headless, its output in a file.
class AppProcess {
 public:
  // Returns right after the fork, without knowing whether the binary started; a failed exec shows
  // up later as exit status 127.
  AppProcess(const fs::path& data, const std::string& store, const std::string& script, const fs::path& output) {
    pid_ = fork();
    if (pid_ == 0) {
      int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Both streams share one open file and so one offset; opening the file twice would let them
      // overwrite each other.
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      execl(QB_APP_BINARY, QB_APP_BINARY, "--headless", "--data-dir", data.c_str(), "--content-store", store.c_str(),
            "--script", script.c_str(), nullptr);
      _exit(127);
    }
  }
  ~AppProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;
  pid_t Pid() const { return pid_; }

  // Sends the signal and waits (generously) for the end; the seconds it took, or a negative number.
  double EndWith(int signal, int* status) {
    const auto sent = Clock::now();
    kill(pid_, signal);
    int raw = 0;
    // With WNOHANG, waitpid gives 0 while the process runs and its pid once it has ended, which
    // also reaps it.
    bool ended = WaitFor([&] { return waitpid(pid_, &raw, WNOHANG) == pid_; }, 30);
    // pid_ is kept here, so the destructor still kills a process that ignored the signal.
    if (!ended) return -1;
    // Once reaped, the pid may be given to another process, so the destructor must not signal it.
    pid_ = -1;
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return std::chrono::duration<double>(Clock::now() - sent).count();
  }

 private:
  pid_t pid_ = -1;
};

// Returns the first match in no particular order. Errors end the search as "none found" instead of
// throwing, since the app may be changing the folder meanwhile.
std::optional<fs::path> PartialFile(const fs::path& data) {
  std::error_code ec;
  if (!fs::exists(data, ec)) return std::nullopt;
  for (auto it = fs::recursive_directory_iterator(data, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".partial") return it->path();
  return std::nullopt;
}

// -1 means no stored profile, which keeps it apart from a profile with 0 credits.
int StoredCredits(const fs::path& data) {
  SqliteSaveGameStore store(SqliteSaveGameStore::FileInFolder(data));
  auto player = store.Load<DataPlayer>("brizolendat");
  return player ? player->credits : -1;
}

// One debug call per ten credits: 30 gives three calls, and 35 would give three as well, the
// remainder being dropped.
std::string NightWith(const std::string& start, int credits) {
  std::string s = start;
  for (int i = 0; i < credits / 10; ++i) s += "call @PanelDebug.AddCredits\n";
  return s + "tap Canvas/Night/Open\ntap Canvas/Night/Content/Start\nwait 600\n";
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether a thread of the process is inside open() (openat, 257 on x86-64), as one held by a FIFO.
bool AThreadWaitsInOpen(pid_t pid) {
  std::error_code ec;
  for (auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string call;
    std::ifstream(task.path() / "syscall") >> call;
    if (call == "257") return true;
  }
  return false;
}

TEST(Termination, SigtermDuringADownloadTheServerNeverAnswersSavesTheProfileAndEndsAtOnce) {
  HoldingStore store;
  ASSERT_FALSE(store.Address().empty()) << "the holding store did not start";
  TempDir temp;
  const fs::path data = temp.path() / "data";
  const std::string script = temp.Write("night.txt", NightWith(kPastFirstStart, 30));
  AppProcess app(data, store.Address(), script, temp.path() / "out.txt");
  // A partial file on disk shows that a download is under way, and the store never finishes it, so
  // the signal lands in the middle of one.
  ASSERT_TRUE(WaitFor([&] { return PartialFile(data).has_value(); }, 120)) << "no download began\n"
                                                                           << Read(temp.path() / "out.txt");
  int status = 0;
  const double took = app.EndWith(SIGTERM, &status);
  ASSERT_GE(took, 0) << "still running 30 s after SIGTERM\n" << Read(temp.path() / "out.txt");
  EXPECT_LT(took, 5) << "seconds from SIGTERM to the end";
  // EndWith gives -1 for a process killed by a signal, so 143 (128 + 15) proves the binary caught
  // SIGTERM and exited by itself.
  EXPECT_EQ(status, 128 + SIGTERM) << Read(temp.path() / "out.txt");
  EXPECT_NE(Read(temp.path() / "out.txt").find("Ending: SIGTERM; saving the profile"), std::string::npos);
  EXPECT_EQ(StoredCredits(data), 30) << "credits earned and never saved by the play itself";
}

// A download thread blocked for good (here on a FIFO where its partial file goes): the app does not
// wait for it.
TEST(Termination, SigintWithAWorkerStuckForGoodStillSavesAndEndsWithinTheGrace) {
  HoldingStore store;
  ASSERT_FALSE(store.Address().empty()) << "the holding store did not start";
  TempDir temp;
  const fs::path data = temp.path() / "data";
  fs::path partial;
  {
    // This run only finds out where the partial file goes. It adds no credits, and it has ended
    // before its files are replaced.
    AppProcess first(data, store.Address(), temp.Write("first.txt", NightWith(kPastFirstStart, 0)),
                     temp.path() / "1.txt");
    ASSERT_TRUE(WaitFor([&] { return PartialFile(data).has_value(); }, 120)) << Read(temp.path() / "1.txt");
    partial = *PartialFile(data);
    int status = 0;
    ASSERT_GE(first.EndWith(SIGTERM, &status), 0);
  }
  // An empty partial file goes with the run, and the folder made for it too.
  fs::create_directories(partial.parent_path());
  // mkfifo fails if anything already exists at the path, while remove accepts a missing file.
  fs::remove(partial);
  fs::remove(fs::path(partial.string() + ".info"));
  // Opening a FIFO blocks until its other end is opened too. Nothing here does that, so the thread
  // stays in open().
  ASSERT_EQ(mkfifo(partial.c_str(), 0600), 0) << partial << ": " << std::strerror(errno);
  // The same data folder is used again, so the script begins at a scene instead of
  // kPastFirstStart. Its two calls, added to none from the first run, make the 20 checked at the
  // end.
  AppProcess app(data, store.Address(), temp.Write("again.txt", NightWith("scene 3-mainmenu-screen\nframes 2\n", 20)),
                 temp.path() / "2.txt");
  if (!WaitFor([&] { return AThreadWaitsInOpen(app.Pid()); }, 60))
    GTEST_SKIP() << "no thread was held by the FIFO (special files are refused): nothing to leave behind";
  int status = 0;
  const double took = app.EndWith(SIGINT, &status);
  ASSERT_GE(took, 0) << "still running 30 s after SIGINT\n" << Read(temp.path() / "2.txt");
  EXPECT_LT(took, 5) << "seconds from SIGINT to the end";
  EXPECT_EQ(status, 128 + SIGINT) << Read(temp.path() / "2.txt");
  EXPECT_NE(Read(temp.path() / "2.txt").find("leaving without what has not stopped"), std::string::npos)
      << "the stuck thread was waited for?\n"
      << Read(temp.path() / "2.txt");
  EXPECT_EQ(StoredCredits(data), 20);
}

}  // namespace
