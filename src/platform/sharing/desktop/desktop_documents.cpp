// The desktop kit's documents: the folder from xdg-user-dir, the viewer through xdg-open. Both are
// started with their arguments as a list (posix_spawnp), so no file name is ever read by a shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "platform/sharing/desktop/desktop_mobile_services.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {
// Starts `argv` with stdin and stderr on /dev/null and stdout into `out` (when given); the pid, or
// -1 when it cannot start (not installed).
pid_t Start(const std::vector<std::string>& args, int out) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// What `args` prints, when it runs and ends well.
std::optional<std::string> Output(const std::vector<std::string>& args) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid = Start(args, pipe[1]);
  ::close(pipe[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; pid > 0 && (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, size_t(n));
  }
  ::close(pipe[0]);
  if (pid <= 0) return std::nullopt;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && p.is_absolute() && fs::is_directory(p, ec);
}
}  // namespace

fs::path DesktopMobileServices::DocumentsFolder() {
  const char* homeVar = std::getenv("HOME");
  fs::path home = homeVar && *homeVar ? fs::path(homeVar) : fs::path();
  // xdg-user-dir answers the home folder when the desktop has set no documents folder.
  if (auto answer = Output({"xdg-user-dir", "DOCUMENTS"}); answer && IsFolder(*answer) && fs::path(*answer) != home)
    return *answer;
  if (IsFolder(home / "Documents")) return home / "Documents";
  if (IsFolder(home)) return home;
  return {};
}

bool DesktopMobileServices::OpenDocument(const fs::path& given) {
  // Absolute, so that no name is ever taken for one of xdg-open's options.
  std::error_code ec;
  const fs::path file = fs::absolute(given, ec);
  if (ec) return false;
  const pid_t pid = Start({"xdg-open", file.string()}, -1);
  if (pid <= 0) {
    Log::Warning("Cannot open " + file.string() + ": xdg-open is not there");
    return false;
  }
  // The viewer outlives xdg-open; waiting for xdg-open itself only reaps it.
  std::thread([pid, file] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      Log::Warning("xdg-open could not show " + file.string() + " (status " + std::to_string(WEXITSTATUS(status)) +
                   ")");
  }).detach();
  return true;
}
