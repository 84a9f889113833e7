/*
 * Fans each log line out to the console and to the registered sinks, and turns outside text into
 * something printable. The four level methods funnel into one writer, which reads the shared,
 * mutex-guarded state and then does its output after releasing the lock. Escaping is not part of
 * that path, so callers apply it to outside text before logging. A capture is a sink that
 * registers itself on construction, stores lines under its own mutex and unregisters on
 * destruction.
 */
#include "engine/log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace {
struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool console = true;
  LogLevel consoleLevel = LogLevel::Info;
};

LogState& State() {
  // Built on first use, so code that logs during static initialisation finds it ready.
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
    // Copied so the sinks run without the lock; a sink that itself logs or adds a sink would
    // otherwise deadlock on this non-recursive mutex.
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    console = s.console && level >= s.consoleLevel;
  }
  // Debug is excluded here as well, so a console level of Debug shows the same as Info.
  if (console && level != LogLevel::Debug) {
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::fprintf(out, "%s\n", text.c_str());
    std::fflush(out);
  }
  for (auto& sink : sinks) sink(level, text);
}

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 (overlong forms, surrogates and
// code points above U+10FFFF are not well-formed).
size_t Utf8Length(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  size_t n;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b < 0x80) return 1;
  // C0 and C1 could only start overlong forms, so they fall through to 0.
  if (b >= 0xC2 && b <= 0xDF)
    n = 2;
  else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    // E0 9F BF would be U+07FF, which fits in two bytes; ED A0 80 would be the surrogate U+D800.
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    // F0 8F would encode below U+10000, and F4 90 would start at U+110000.
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the reads below; a sequence cut off by the end of the text counts as malformed.
  if (i + n > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

void AppendHex(std::string& out, unsigned char b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[b >> 4];
  out += kDigits[b & 0xF];
}
}  // namespace

std::string Log::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8Length(text, i);
    auto b = static_cast<unsigned char>(text[i]);
    // C0 controls, DEL and the C1 controls (U+0080 to U+009F, which terminals also obey).
    bool control =
        n == 1 ? (b < 0x20 || b == 0x7F) : (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
    // A malformed byte is escaped alone and scanning resumes at the next one: C3 41 gives \xC3
    // followed by A. A control is escaped whole, so U+0085 gives \xC2\x85.
    if (n == 0 || control) {
      for (size_t k = 0; k < std::max<size_t>(n, 1); ++k) AppendHex(out, static_cast<unsigned char>(text[i + k]));
      i += std::max<size_t>(n, 1);
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

void Log::Debug(std::string_view line) { Write(LogLevel::Debug, line); }
void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Ids count upwards, so the map calls sinks in the order they were added.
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

void Log::SetConsoleLevel(LogLevel lowest) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.consoleLevel = lowest;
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

// Takes no lock itself, since Count locks the same non-recursive mutex.
bool LogCapture::Contains(std::string_view needle) const { return Count(needle) > 0; }

int LogCapture::Count(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  // A line counts once however often it holds the needle; an empty needle matches every line.
  for (auto& e : entries_)
    if (e.text.find(needle) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}
