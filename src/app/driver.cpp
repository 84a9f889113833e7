/*
 * Looks up the first word of a script line in a table of member functions and hands that function
 * the trimmed rest. A command refuses by returning false with the error text filled in, and Run
 * turns the first refusal into a stderr line and status 2. The frame callback runs only inside
 * Frames, which wait, frames and until call; the other commands act between frames, so a script
 * must ask for frames before it can see what a later frame brings. Print, show, say and until all
 * read fields through FieldText.
 */
#include "app/driver.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/screen_layout.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/registry.h"
#include "engine/service.h"
#include "engine/translation.h"
#include "platform/camera/camera_capture.h"
#include "toolkit/click_area.h"
#include "toolkit/text_input.h"

namespace {
// One write per line: log lines from other threads go to the same output, and must not land inside it.
void PrintLine(const std::string& line) { std::cout << (line + '\n') << std::flush; }

// The \r in the set matters: getline leaves it at the end of each line of a script saved with CRLF
// endings. Text that is all blanks gives an empty string.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// "word rest of line"
std::pair<std::string, std::string> Split(const std::string& s) {
  size_t space = s.find_first_of(" \t");
  if (space == std::string::npos) return {s, ""};
  return {s.substr(0, space), Trim(s.substr(space + 1))};
}

// Script values: JSON when they read as JSON (numbers, true, "quoted", [lists]), text otherwise.
nlohmann::json ParseValue(const std::string& text) {
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value. 12
  // becomes a number, "12" in quotes a string, and hola or an empty text falls through to plain
  // text.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_discarded()) return j;
  return text;
}
}  // namespace

const std::map<std::string, ScriptDriver::Command>& ScriptDriver::Commands() {
  // A new command needs an entry here and a member function with the Command signature.
  static const std::map<std::string, Command> commands = {
      {"scene", &ScriptDriver::Scene},   {"wait", &ScriptDriver::Wait},   {"frames", &ScriptDriver::FrameCount},
      {"camera", &ScriptDriver::Camera}, {"tap", &ScriptDriver::Tap},     {"back", &ScriptDriver::Back},
      {"type", &ScriptDriver::Type},     {"call", &ScriptDriver::Call},   {"set", &ScriptDriver::Set},
      {"print", &ScriptDriver::Print},   {"until", &ScriptDriver::Until}, {"say", &ScriptDriver::Say},
      {"show", &ScriptDriver::Show},
  };
  return commands;
}

ScriptDriver::ScriptDriver(Engine& engine, std::function<void()> frame) : engine_(engine), frame_(std::move(frame)) {}

void ScriptDriver::Frames(int n) {
  using clock = std::chrono::steady_clock;
  // Deadlines are counted from this start and not from the end of each frame, so a sleep that
  // overruns does not add up. After a slow frame the deadline is already past, sleep_until returns
  // at once and the following frames catch up.
  auto next = clock::now();
  for (int i = 0; i < n && !engine_.QuitRequested(); ++i) {
    frame_();
    if (!pacing_) continue;
    next += std::chrono::microseconds(static_cast<int64_t>(kFrame * 1e6));
    std::this_thread::sleep_until(next);
  }
}

// Trimming comes before the tests, so an indented # line is a comment too. A # later in a line is
// part of the arguments.
bool ScriptDriver::RunLine(const std::string& rawLine, std::string* error) {
  std::string line = Trim(rawLine);
  if (line.empty() || line[0] == '#') return true;
  auto [command, rest] = Split(line);
  auto it = Commands().find(command);
  if (it == Commands().end()) {
    *error = "unknown command " + command;
    return false;
  }
  return (this->*(it->second))(rest, error);
}

bool ScriptDriver::Scene(const std::string& name, std::string* error) {
  if (name.empty()) {
    *error = "scene needs a name";
    return false;
  }
  if (!engine_.LoadSceneNow(name)) {
    *error = "cannot load scene '" + name + "'";
    return false;
  }
  return true;
}

namespace {
// strtod stops at the first character it cannot use, so "5s" is refused by the end check. Writing
// !(n >= 0) instead of n < 0 also refuses NaN, and infinity fails the upper bound.
bool Count(const std::string& command, const std::string& text, double& n, std::string* error) {
  char* end = nullptr;
  n = std::strtod(text.c_str(), &end);
  // A day of frames at most: a bigger count is a typing error, not a script.
  if (text.empty() || *end != '\0' || !(n >= 0) || n > 86400 * 60) {
    *error = command + " needs a number";
    return false;
  }
  return true;
}
}  // namespace

bool ScriptDriver::Wait(const std::string& seconds, std::string* error) {
  double n;
  if (!Count("wait", seconds, n, error)) return false;
  // Rounds to whole frames: 0.5 gives 30, 0.01 gives 0.6 and so 1, 0.005 gives 0.3 and so none.
  // The bound in Count keeps the result inside an int: 5,184,000 seconds are 311,040,000 frames.
  Frames(static_cast<int>(std::lround(n / kFrame)));
  return true;
}

bool ScriptDriver::FrameCount(const std::string& count, std::string* error) {
  double n;
  if (!Count("frames", count, n, error)) return false;
  // The cast drops a fraction: 2.9 runs 2 frames.
  Frames(static_cast<int>(n));
  return true;
}

bool ScriptDriver::Camera(const std::string& file, std::string* error) {
  auto* cameras = Service<ICameraService>::Find();
  if (!cameras) {
    *error = "no camera";
    return false;
  }
  // A relative name that is not in the working folder is taken from the script's folder.
  std::filesystem::path path(file);
  // With an error code exists() does not throw; a path it cannot check counts as missing. The
  // script folder is empty when the script name has no folder part or when RunLine is used without
  // Run, and the name is then passed on unchanged.
  std::error_code ec;
  if (path.is_relative() && !std::filesystem::exists(path, ec) && !scriptFolder_.empty()) path = scriptFolder_ / path;
  return cameras->ShowFile(path.string(), error);
}

bool ScriptDriver::Tap(const std::string& rest, std::string* error) {
  auto [target, pointText] = Split(rest);
  Vec2 offset;
  if (!pointText.empty()) {
    std::istringstream in(pointText);
    std::string more;
    // Both numbers or neither: "10" fails on the second read, and "10 20 30" is refused because a
    // third word can still be read.
    if (!(in >> offset.x >> offset.y) || (in >> more)) {
      *error = "tap needs a target and optionally X Y";
      return false;
    }
  }
  PathTarget t;
  if (!ResolveTarget(engine_, target, t, error)) return false;
  ScreenLayout layout(engine_);
  auto point = layout.CanvasPoint(*t.object, offset);
  // A target that is not on screen is a warning and the script goes on; only a target that cannot
  // be resolved fails the line.
  if (!point) {
    Log::Warning("Tap on " + target + ": not on screen");
    return true;
  }
  Object* hit = layout.TapTarget(*point);
  if (hit != t.object) Log::Warning("Tap on " + target + " reached " + (hit ? hit->Path() : std::string("nothing")));
  TextInput::Unfocus();  // as a tap elsewhere would; a tap on an input gives it the keyboard
  // The click goes to what the point reached, even when that is not the named target. It comes
  // after Unfocus, or the focus an input has just taken would be dropped again.
  if (hit) ClickObject(*hit);
  return true;
}

bool ScriptDriver::Back(const std::string& rest, std::string* error) {
  if (!rest.empty()) {
    *error = "back takes nothing";
    return false;
  }
  if (!PressBackKey(engine_)) Log::Warning("Back: no return button on screen");
  return true;
}

bool ScriptDriver::Type(const std::string& rest, std::string* error) {
  auto [targetText, text] = Split(rest);
  PathTarget t;
  if (!ResolveTarget(engine_, targetText, t, error)) return false;
  // A target that names a component must itself be a text input; a target that names only an
  // object uses the text input found on it.
  auto* input = t.component ? dynamic_cast<TextInput*>(t.component) : t.object->GetComponent<TextInput>();
  if (!input) {
    *error = targetText + " has no text input";
    return false;
  }
  // The text goes in as typed, without ParseValue, so quotes stay part of it. No text at all sets
  // an empty value.
  input->SetValue(text);
  return true;
}

bool ScriptDriver::Call(const std::string& rest, std::string* error) {
  auto [callText, argText] = Split(rest);
  std::string targetText, opName;
  if (!SplitMember(callText, targetText, opName, error)) return false;
  PathTarget t;
  if (!ResolveTarget(engine_, targetText, t, error)) return false;
  Component* component = t.component;
  // A named component is the only one searched. For a plain object the first of its components
  // that has the operation is taken, in the object's own order.
  const OpInfo* op = component ? Registry::FindOp(*component, opName) : nullptr;
  if (!component) {
    for (auto& c : t.object->components())
      if ((op = Registry::FindOp(*c, opName))) {
        component = c.get();
        break;
      }
  }
  if (!op) {
    *error = "no operation " + opName + " on " + targetText;
    return false;
  }
  Value arg;
  if (!argText.empty()) {
    // "@TARGET.field" passes that field's value; anything else is a constant.
    std::string argTarget, argField, notATarget;
    PathTarget at;
    // Failures here go to notATarget and not to error, because text that starts with @ but names
    // no target is still a valid constant. Once the target resolves, a bad field fails the line.
    if (argText[0] == '@' && SplitMember(argText, argTarget, argField, &notATarget) &&
        ResolveTarget(engine_, argTarget, at, &notATarget)) {
      FieldPath field;
      if (!ResolveField(at, argField, field, error) || !field.Read(arg, error)) return false;
    } else {
      auto j = nlohmann::json::parse(argText, nullptr, false);
      // A JSON object is passed as its raw text, like text that does not parse: 5 arrives as a
      // number, [1,2] as a list, {"a":1} as a string.
      arg = Value::Json(j.is_discarded() || j.is_object() ? nlohmann::json(argText) : j);
    }
  }
  if (op->takesArgument && arg.Empty()) {
    *error = "operation " + opName + " needs an argument";
    return false;
  }
  // Turns an exception from the operation into an ordinary script error, so Run can still report
  // the line.
  try {
    op->call(*component, arg);
  } catch (const std::exception& e) {
    *error = opName + " failed: " + e.what();
    return false;
  }
  return true;
}

bool ScriptDriver::Set(const std::string& rest, std::string* error) {
  auto [memberText, valueText] = Split(rest);
  FieldPath field;
  if (!ResolveField(engine_, memberText, field, error)) return false;
  // A field holding a label sets the label's text.
  if (field.keys.empty() && field.field->reference) {
    // When the referenced component does not take display text, the code falls through and sets
    // the field itself. A path that goes inside the field skips this step.
    if (Component* target = field.field->reference(*field.component))
      if (target->SetDisplayText(valueText)) return true;
  }
  if (!field.Set(ParseValue(valueText), FieldContext{&field.component->object(), nullptr}, error)) {
    *error = "cannot set " + memberText + ": " + *error;
    return false;
  }
  return true;
}

bool ScriptDriver::FieldText(const std::string& path, std::string* printed, std::string* error) {
  if (path == "scene") {
    *printed = engine_.ActiveSceneName();
    return true;
  }
  FieldPath field;
  if (!ResolveField(engine_, path, field, error)) return false;
  // A field holding a label prints the label's text; a string as it is; anything else as JSON.
  Component* target = field.keys.empty() && field.field->reference ? field.field->reference(*field.component) : nullptr;
  // Without a target, or when the target has no display text, the stored value is read instead.
  if (auto text = target ? target->DisplayText() : std::nullopt) {
    *printed = *text;
  } else {
    nlohmann::json value;
    if (!field.Get(value, error)) return false;
    *printed = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return true;
}

bool ScriptDriver::Print(const std::string& rest, std::string* error) {
  std::string printed;
  if (!FieldText(rest, &printed, error)) return false;
  PrintLine(rest + "=" + printed);
  return true;
}

bool ScriptDriver::Show(const std::string& rest, std::string* error) {
  std::string printed;
  if (!FieldText(rest, &printed, error)) return false;
  PrintLine(rest + "=" + Translation::Translate(printed));
  return true;
}

bool ScriptDriver::Until(const std::string& rest, std::string* error) {
  auto [limit, condition] = Split(rest);
  auto [path, wanted] = Split(condition);
  double seconds;
  if (!Count("until", limit, seconds, error)) return false;
  if (path.empty()) {
    *error = "until needs SECONDS TARGET.field VALUE";
    return false;
  }
  // The limit is real time even with pacing off, when many more frames may fit into it.
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string printed;
  for (;;) {
    // The field is checked before the clock, so a condition that already holds passes without
    // running a frame, even with a limit of 0. A field that cannot be read fails at once and is
    // not waited for.
    if (!FieldText(path, &printed, error)) return false;
    if (printed == wanted) return true;
    // The quit test is needed because Frames runs nothing after a quit request, and the loop would
    // spin until the limit.
    if (std::chrono::steady_clock::now() > end || engine_.QuitRequested()) {
      *error = path + " is " + printed + " after " + limit + " s, not " + wanted;
      return false;
    }
    Frames(1);
  }
}

bool ScriptDriver::Say(const std::string& rest, std::string* error) {
  std::string line;
  for (size_t at = 0; at < rest.size();) {
    size_t open = rest.find('{', at);
    if (open == std::string::npos) {
      line += rest.substr(at);
      break;
    }
    // The search starts at the opening brace, so a } before it is ordinary text. Inserted values
    // are not scanned for braces, and nothing is printed if a later field fails.
    size_t close = rest.find('}', open);
    if (close == std::string::npos) {
      *error = "say: a { without its }";
      return false;
    }
    line += rest.substr(at, open - at);
    std::string value;
    if (!FieldText(rest.substr(open + 1, close - open - 1), &value, error)) return false;
    line += value;
    at = close + 1;
  }
  PrintLine(line);
  return true;
}

int ScriptDriver::Run(std::istream& script, const std::string& scriptName) {
  scriptFolder_ = std::filesystem::path(scriptName).parent_path();
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    // Blank and comment lines count too, so the number matches the script as an editor shows it.
    ++number;
    std::string error;
    if (!RunLine(line, &error)) {
      std::cerr << scriptName << ":" << number << ": " << error << " (" << Trim(line) << ")" << std::endl;
      return 2;
    }
    // A quit request after a line that succeeded ends the run with 0, and the remaining lines are
    // not run.
    if (engine_.QuitRequested()) break;
  }
  return 0;
}
