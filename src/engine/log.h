#pragma once
// Console log: plain lines, a label followed directly by its value. Safe from any thread.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Debug lines (the chatter of the libraries we build on) reach the sinks only, never the console.
enum class LogLevel { Debug, Info, Warning, Error };

class Log {
 public:
  static void Debug(std::string_view line);
  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);

  // A sink receives every line; the app prints them, tests capture them.
  using Sink = std::function<void(LogLevel, const std::string&)>;
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Lines are also written to stdout/stderr unless muted (tests mute to keep output short).
  static void SetConsole(bool on);
  // The least level the console shows (Info by default; Warning keeps a terminal quiet).
  static void SetConsoleLevel(LogLevel lowest);

  // Outside text (payloads, typed codes, server messages) as it may be logged: control characters
  // and bytes that are not UTF-8 become \xNN, so no input can start a line of its own or garble the
  // terminal. Printable text, backslashes included, comes out unchanged, so escaping twice is harmless.
  static std::string Escape(std::string_view text);
};

// Records every line while alive; a LogCapture must not outlive the test that made it.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;
  std::vector<std::string> Lines(LogLevel level) const;
  bool Contains(std::string_view needle) const;  // some line contains needle
  int Count(std::string_view needle) const;      // lines containing needle
  void Clear();

 private:
  struct Entry {
    LogLevel level;
    std::string text;
  };
  int id_;
  mutable std::vector<Entry> entries_;
  mutable std::mutex mutex_;
};
