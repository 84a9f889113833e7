#pragma once
// The scripted driver: runs the app from a command file, one command a line, so whole flows
// can be tested and shown without a window.
//   scene NAME | wait SECONDS | frames N | camera FILE | tap TARGET [X Y] | back | type TARGET TEXT
//   call TARGET.Operation [ARG] | set TARGET.field VALUE | print TARGET.field | print scene
//   until SECONDS TARGET.field VALUE (frames until the field prints VALUE; a run out of time fails)
//   say TEXT | show TARGET.field
// TARGET is an object path or @Type (the first live component of that type). `camera` takes a
// relative FILE from the working folder, else from the script's folder. `tap` taps where the
// target is drawn (its centre, or X Y of its own pixels from there) and reaches what a player's tap
// there would (ScreenLayout); a tap that reaches another object or none is logged. `back` is the
// back key (Escape). `say` prints its text with each {TARGET.field} (or {scene}) replaced by what
// `print` would show. `show` prints like `print` what a player reads there: the text in the chosen
// language. A line it cannot carry out stops the run with a message naming the line.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

class Engine;

class ScriptDriver {
 public:
  // `frame` runs one frame of the app (engine, rendering); the driver paces frames in real time.
  ScriptDriver(Engine& engine, std::function<void()> frame);

  // 0 when every line ran; otherwise the message went to stderr and the status is non-zero.
  int Run(std::istream& script, const std::string& scriptName);
  // One command; false with `error` set when it cannot be carried out.
  bool RunLine(const std::string& line, std::string* error);

  static constexpr double kFrame = 1.0 / 60.0;
  // Frames keep pace with real time, so worker threads, downloads and video behave as in the app.
  // Tests of flows with no thread involved may turn it off.
  void SetRealTimePacing(bool on) { pacing_ = on; }

 private:
  // One function per command, given the rest of the line.
  using Command = bool (ScriptDriver::*)(const std::string& rest, std::string* error);
  static const std::map<std::string, Command>& Commands();
  bool Scene(const std::string& rest, std::string* error);
  bool Wait(const std::string& rest, std::string* error);
  bool FrameCount(const std::string& rest, std::string* error);
  bool Camera(const std::string& rest, std::string* error);
  bool Tap(const std::string& rest, std::string* error);
  bool Back(const std::string& rest, std::string* error);
  bool Type(const std::string& rest, std::string* error);
  bool Call(const std::string& rest, std::string* error);
  bool Set(const std::string& rest, std::string* error);
  bool Print(const std::string& rest, std::string* error);
  bool Until(const std::string& rest, std::string* error);
  bool Say(const std::string& rest, std::string* error);
  bool Show(const std::string& rest, std::string* error);
  // What `print` shows of a field ("scene" for the open scene's name).
  bool FieldText(const std::string& path, std::string* printed, std::string* error);

  void Frames(int n);
  Engine& engine_;
  std::function<void()> frame_;
  bool pacing_ = true;
  std::filesystem::path scriptFolder_;
};
