#include "engine/log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace {
struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool console = true;
};

LogState& State() {
  static LogState state;
  return state;
}

void Write(LogLevel level, std::string_view line) {
  std::string text(line);
  std::vector<Log::Sink> sinks;
  bool console;
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    console = s.console;
  }
  if (console) {
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
  }
  for (auto& sink : sinks) sink(level, text);
}
}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks[id] = std::move(sink);
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetConsole(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.console = on;
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](LogLevel level, const std::string& text) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, text});
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& e : entries_) out.push_back(e.text);
  return out;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (e.level == level) out.push_back(e.text);
  return out;
}

bool LogCapture::Contains(std::string_view needle) const { return Count(needle) > 0; }

int LogCapture::Count(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& e : entries_)
    if (e.text.find(needle) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}
