#pragma once
// A real remote store for tests: nginx (Debian's nginx-light) serving a folder on 127.0.0.1 from a
// config of the test's own, started and stopped by the test. Besides the folder at "/", it serves
// the same files slowly under "/slow/" (limit_rate), nothing but a stall under "/stall/", and logs
// every request's status and Range header, so a test can see ranges and count requests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class NginxStore {
 public:
  static constexpr const char* kBinary = "/usr/sbin/nginx";
  static bool Installed() { return std::filesystem::exists(kBinary); }

  // slowBytesPerSecond: the rate of "/slow/".
  NginxStore(std::string folder, int slowBytesPerSecond = 200000)
      : folder_(std::move(folder)), slow_(slowBytesPerSecond) {
    dir_ = std::filesystem::temp_directory_path() /
           ("qb_nginx_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "tmp");
    Start();
  }
  ~NginxStore() {
    Stop();
    std::filesystem::remove_all(dir_);
  }
  NginxStore(const NginxStore&) = delete;
  NginxStore& operator=(const NginxStore&) = delete;

  bool Running() const { return pid_ > 0; }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Ends nginx at once (SIGTERM: connections in flight are cut), as a dropped connection would.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  // Starts again on the same port.
  bool Start() {
    if (pid_ > 0) return true;
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
      if (port_ == 0 || attempt > 0) port_ = FreePort();
      WriteConfig();
      std::string prefix = dir_.string() + "/", conf = (dir_ / "nginx.conf").string();
      std::vector<std::string> args = {kBinary, "-p", prefix, "-c", conf, "-e", (dir_ / "error.log").string()};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      pid_t pid = 0;
      if (posix_spawn(&pid, kBinary, nullptr, nullptr, argv.data(), environ) != 0) return false;
      // Ready once it accepts connections; a port taken meanwhile makes it exit, and another is tried.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
          pid = 0;
          break;
        }
        if (Accepts()) {
          pid_ = pid;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (pid > 0 && pid_ <= 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
    return pid_ > 0;
  }
  // "STATUS RANGE URI" per request, in order ("-" for no range).
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    std::ifstream in(dir_ / "access.log");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::string ErrorLog() const {
    std::ifstream in(dir_ / "error.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  static int FreePort() {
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
  bool Accepts() const {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
  }
  void WriteConfig() const {
    std::string d = dir_.string();
    std::ofstream(dir_ / "nginx.conf") << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                                       << "pid " << d << "/nginx.pid;\nerror_log " << d << "/error.log;\n"
                                       << "events { worker_connections 64; }\n"
                                       << "http {\n"
                                       << "  types { video/mp4 mp4; video/webm webm; application/json json; }\n"
                                       << "  default_type application/octet-stream;\n"
                                       << "  log_format store '$status $http_range $request_uri';\n"
                                       << "  access_log " << d << "/access.log store;\n"
                                       << "  client_body_temp_path " << d << "/tmp/body; proxy_temp_path " << d
                                       << "/tmp/proxy;\n"
                                       << "  fastcgi_temp_path " << d << "/tmp/fastcgi; uwsgi_temp_path " << d
                                       << "/tmp/uwsgi;\n"
                                       << "  scgi_temp_path " << d << "/tmp/scgi;\n"
                                       << "  server {\n"
                                       << "    listen 127.0.0.1:" << port_ << ";\n"
                                       << "    root " << folder_ << ";\n"
                                       << "    location /slow/ { alias " << folder_ << "/; limit_rate " << slow_
                                       << "; }\n"
                                       << "    location /stall/ { alias " << folder_
                                       << "/; limit_rate 1; limit_rate_after 1; }\n"
                                       << "  }\n"
                                       << "}\n";
  }
  static inline int counter_ = 0;
  std::string folder_;
  int slow_;
  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = 0;
};
