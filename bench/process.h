#pragma once
// Programs started by the benchmarks: the built app and the floors it is compared with, optionally
// with the first-frame probe (app/first_frame_probe.c) preloaded and reporting on a pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

inline double MonotonicSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class Process {
 public:
  // Starts `argv` with the environment plus `env` ("NAME=value", replacing what is there), its
  // output thrown away; with `probe` (the probe module's path), the probe is preloaded and reports
  // on a pipe.
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const char* probe = nullptr) {
    int fds[2] = {-1, -1};
    if (probe && pipe2(fds, O_CLOEXEC) != 0) return;
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
      std::string s = *e;
      vars[s.substr(0, s.find('='))] = s;
    }
    for (const std::string& s : env) vars[s.substr(0, s.find('='))] = s;
    if (probe) {
      vars["LD_PRELOAD"] = std::string("LD_PRELOAD=") + probe;
      vars["QB_PROBE_FD"] = "QB_PROBE_FD=3";
      vars["QB_START_TRACE_FD"] = "QB_START_TRACE_FD=3";  // the app's own marks of its start
    }
    std::vector<std::string> envStrings;
    for (auto& [name, s] : vars) envStrings.push_back(s);
    std::vector<char*> cargv, cenv;
    for (auto& s : argv) cargv.push_back(const_cast<char*>(s.c_str()));
    cargv.push_back(nullptr);
    for (auto& s : envStrings) cenv.push_back(const_cast<char*>(s.c_str()));
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (probe) posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    started_ = MonotonicSeconds();
    if (posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (probe) {
      close(fds[1]);
      probe_ = fds[0];
    }
  }
  ~Process() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (probe_ >= 0) close(probe_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Seconds from the start to the probe's mark `what` ("main", "frame"); -1 when it does not come
  // within `limit` seconds. Other marks (and "objects N") read on the way are kept.
  double Mark(const std::string& what, double limit = 30) {
    while (marks_.find(what) == marks_.end()) {
      pollfd p{probe_, POLLIN, 0};
      double left = started_ + limit - MonotonicSeconds();
      if (left <= 0 || poll(&p, 1, int(left * 1000) + 1) <= 0) return -1;
      char buffer[512];
      ssize_t n = read(probe_, buffer, sizeof buffer);
      if (n <= 0) return -1;
      pending_.append(buffer, size_t(n));
      for (size_t eol; (eol = pending_.find('\n')) != std::string::npos; pending_.erase(0, eol + 1)) {
        std::istringstream line(pending_.substr(0, eol));
        std::string name;
        double value = 0;
        line >> name >> value;
        // CPU times are the program's own; every other mark is a moment, kept as seconds since the start.
        marks_[name] = name == "objects" || name.rfind("cpu.", 0) == 0 ? value : value - started_;
      }
    }
    return marks_[what];
  }
  const std::map<std::string, double>& Marks() const { return marks_; }
  double Value(const std::string& name) const {
    auto it = marks_.find(name);
    return it == marks_.end() ? -1 : it->second;
  }

  // CPU seconds the process has used so far, all its threads.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state ... cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / double(sysconf(_SC_CLK_TCK));
  }

  // Waits for the end; the exit status (-1 when killed) and the peak resident memory in MB.
  int Wait(double* peakMb = nullptr) {
    int status = 0;
    rusage usage{};
    wait4(pid_, &status, 0, &usage);
    reaped_ = true;
    if (peakMb) *peakMb = double(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int probe_ = -1;
  bool reaped_ = false;
  double started_ = 0;
  std::string pending_;
  std::map<std::string, double> marks_;
};

inline double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
