#include "app/driver.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/service.h"
#include "platform/camera/camera_capture.h"
#include "toolkit/click_area.h"
#include "toolkit/text_input.h"

namespace {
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

struct Target {
  Object* object = nullptr;
  Component* component = nullptr;  // set for @Type targets
};

bool ResolveTarget(Engine& engine, const std::string& text, Target& out, std::string* error) {
  if (!text.empty() && text[0] == '@') {
    const TypeInfo* type = Registry::Find(text.substr(1));
    if (!type) {
      *error = "unknown type " + text;
      return false;
    }
    out.component = engine.FindComponent(*type);
    if (!out.component) {
      *error = "no live " + text.substr(1);
      return false;
    }
    out.object = &out.component->object();
    return true;
  }
  out.object = engine.Find(text);
  if (!out.object) {
    *error = "no object " + text;
    return false;
  }
  return true;
}

// "TARGET.rest" split at the first dot.
bool SplitMember(const std::string& text, std::string& target, std::string& member, std::string* error) {
  size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) {
    *error = "expected TARGET.name in " + text;
    return false;
  }
  target = text.substr(0, dot);
  member = text.substr(dot + 1);
  return true;
}

struct FieldHit {
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
};

FieldHit FindField(const Target& t, const std::string& name) {
  if (t.component) return {t.component, Registry::FindField(*t.component, name)};
  for (auto& c : t.object->components())
    if (const FieldInfo* f = Registry::FindField(*c, name)) return {c.get(), f};
  return {};
}

// A field's value as printed: a label's text, a string as it is, anything else as JSON.
std::string Printable(const FieldHit& hit, const std::vector<std::string>& subpath, std::string* error, bool* ok) {
  *ok = true;
  if (subpath.empty() && hit.field->reference) {
    if (Component* target = hit.field->reference(*hit.component))
      if (auto text = target->DisplayText()) return *text;
  }
  nlohmann::json value = hit.field->get(*hit.component);
  for (auto& key : subpath) {
    if (!value.is_object() || !value.contains(key)) {
      *error = "no field " + key;
      *ok = false;
      return "";
    }
    value = value[key];
  }
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::vector<std::string> DottedPath(const std::string& s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, '.')) parts.push_back(part);
  return parts;
}

// Script values: JSON when they read as JSON (numbers, true, "quoted", [lists]), text otherwise.
nlohmann::json ParseValue(const std::string& text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_discarded()) return j;
  return text;
}
}  // namespace

ScriptDriver::ScriptDriver(Engine& engine, std::function<void()> frame) : engine_(engine), frame_(std::move(frame)) {}

void ScriptDriver::Frames(int n) {
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  for (int i = 0; i < n && !engine_.QuitRequested(); ++i) {
    frame_();
    if (!pacing_) continue;
    next += std::chrono::microseconds(static_cast<int64_t>(kFrame * 1e6));
    std::this_thread::sleep_until(next);
  }
}

bool ScriptDriver::RunLine(const std::string& rawLine, std::string* error) {
  std::string line = Trim(rawLine);
  if (line.empty() || line[0] == '#') return true;
  auto [command, rest] = Split(line);

  if (command == "scene") {
    if (rest.empty()) {
      *error = "scene needs a name";
      return false;
    }
    if (!engine_.LoadSceneNow(rest)) {
      *error = "cannot load scene '" + rest + "'";
      return false;
    }
    return true;
  }
  if (command == "wait" || command == "frames") {
    char* end = nullptr;
    double n = std::strtod(rest.c_str(), &end);
    if (rest.empty() || *end != '\0' || n < 0 || !std::isfinite(n)) {
      *error = command + " needs a number";
      return false;
    }
    Frames(command == "wait" ? static_cast<int>(std::lround(n / kFrame)) : static_cast<int>(n));
    return true;
  }
  if (command == "camera") {
    auto* cameras = Service<ICameraService>::Find();
    if (!cameras) {
      *error = "no camera";
      return false;
    }
    return cameras->ShowFile(rest, error);
  }
  if (command == "tap") {
    Target t;
    if (!ResolveTarget(engine_, rest, t, error)) return false;
    if (!ClickObject(*t.object)) Log::Warning("Tap on " + rest + " reached no running click area");
    return true;
  }
  if (command == "type") {
    auto [targetText, text] = Split(rest);
    Target t;
    if (!ResolveTarget(engine_, targetText, t, error)) return false;
    auto* input = t.component ? dynamic_cast<TextInput*>(t.component) : t.object->GetComponent<TextInput>();
    if (!input) {
      *error = targetText + " has no text input";
      return false;
    }
    input->SetValue(text);
    return true;
  }
  if (command == "call") {
    auto [callText, argText] = Split(rest);
    std::string targetText, opName;
    if (!SplitMember(callText, targetText, opName, error)) return false;
    Target t;
    if (!ResolveTarget(engine_, targetText, t, error)) return false;
    Component* component = nullptr;
    const OpInfo* op = nullptr;
    if (t.component) {
      component = t.component;
      op = Registry::FindOp(*component, opName);
    } else {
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
      std::string argTarget, argField;
      std::string ignored;
      Target at;
      if (argText[0] == '@' && SplitMember(argText, argTarget, argField, &ignored) &&
          ResolveTarget(engine_, argTarget, at, &ignored)) {
        auto parts = DottedPath(argField);
        FieldHit hit = FindField(at, parts[0]);
        if (!hit.field) {
          *error = "no field " + parts[0] + " on " + argTarget;
          return false;
        }
        if (parts.size() == 1) {
          arg = hit.field->read(*hit.component);
        } else {
          nlohmann::json value = hit.field->get(*hit.component);
          for (size_t i = 1; i < parts.size(); ++i) {
            if (!value.is_object() || !value.contains(parts[i])) {
              *error = "no field " + parts[i] + " in " + argField;
              return false;
            }
            value = nlohmann::json(value[parts[i]]);
          }
          arg = Value::Json(value);
        }
      } else {
        auto j = nlohmann::json::parse(argText, nullptr, false);
        arg = Value::Json(j.is_discarded() || j.is_object() ? nlohmann::json(argText) : j);
      }
    }
    if (op->takesArgument && arg.Empty()) {
      *error = "operation " + opName + " needs an argument";
      return false;
    }
    try {
      op->call(*component, arg);
    } catch (const std::exception& e) {
      *error = opName + " failed: " + e.what();
      return false;
    }
    return true;
  }
  if (command == "set" || command == "print") {
    auto [memberText, valueText] = Split(rest);
    if (command == "print" && memberText == "scene") {
      std::cout << "scene=" << engine_.ActiveSceneName() << std::endl;
      return true;
    }
    std::string targetText, fieldPath;
    if (!SplitMember(memberText, targetText, fieldPath, error)) return false;
    Target t;
    if (!ResolveTarget(engine_, targetText, t, error)) return false;
    auto parts = DottedPath(fieldPath);
    FieldHit hit = FindField(t, parts[0]);
    if (!hit.field) {
      *error = "no field " + parts[0] + " on " + targetText;
      return false;
    }
    std::vector<std::string> subpath(parts.begin() + 1, parts.end());
    if (command == "print") {
      bool ok;
      std::string value = Printable(hit, subpath, error, &ok);
      if (!ok) return false;
      std::cout << memberText << "=" << value << std::endl;
      return true;
    }
    if (subpath.empty() && hit.field->reference) {
      if (Component* target = hit.field->reference(*hit.component))
        if (target->SetDisplayText(valueText)) return true;
    }
    try {
      nlohmann::json value = ParseValue(valueText);
      if (!subpath.empty()) {
        nlohmann::json whole = hit.field->get(*hit.component);
        nlohmann::json* at = &whole;
        for (auto& key : subpath) {
          if (!at->is_object() || !at->contains(key)) {
            *error = "no field " + key;
            return false;
          }
          at = &(*at)[key];
        }
        *at = value;
        value = whole;
      }
      hit.field->set(*hit.component, value, FieldContext{t.object, nullptr});
    } catch (const std::exception& e) {
      *error = "cannot set " + memberText + ": " + e.what();
      return false;
    }
    return true;
  }
  *error = "unknown command " + command;
  return false;
}

int ScriptDriver::Run(std::istream& script, const std::string& scriptName) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    std::string error;
    if (!RunLine(line, &error)) {
      std::cerr << scriptName << ":" << number << ": " << error << " (" << Trim(line) << ")" << std::endl;
      return 2;
    }
    if (engine_.QuitRequested()) break;
  }
  return 0;
}
