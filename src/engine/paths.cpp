/*
 * Turns textual names into objects, components and field values. A full "TARGET.field.key" text is
 * cut by SplitMember, its target found by ResolveTarget, and its field and keys stored in a
 * FieldPath, which then reads or writes through the component. PathResolver stands apart from the
 * engine: it searches just the roots it was given. Failures in the free functions and in FieldPath
 * write to *error without a null check, so callers must pass a real string.
 */
#include "engine/paths.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace {
// Keeps empty parts: "a..b" gives "a", "", "b", and empty input gives one empty part, so parts[0]
// exists for ResolveField.
std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}
}  // namespace

PathResolver::PathResolver(std::vector<Object*> roots, std::function<Object*(Object*)> parentOf)
    : roots_(std::move(roots)), parentOf_(std::move(parentOf)) {}

Object* PathResolver::Parent(Object* o) const { return parentOf_ ? parentOf_(o) : o->parent(); }

Object* PathResolver::FindObject(std::string_view path, Object* from) const {
  if (!path.empty() && path[0] == '@') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  // The slash matters: an object named "..x" is not relative and is looked up from the roots.
  bool relative = path == "." || path == ".." || path.starts_with("./") || path.starts_with("../");
  if (relative) {
    Object* at = from;
    // Consumes one "./" or "../" per turn. From A/B/C, "../../X" moves to B, then to A, then looks
    // up X below A. Climbing past a root makes `at` null, which ends the loop and returns null.
    while (at && !path.empty()) {
      if (path == "." || path == "..") return path == "." ? at : Parent(at);
      if (path.starts_with("./")) {
        path.remove_prefix(2);
      } else if (path.starts_with("../")) {
        at = Parent(at);
        path.remove_prefix(3);
      } else {
        return at->FindChild(path);
      }
    }
    return at;
  }
  // Without a slash, find gives npos and `first` becomes the whole path. `rest` is then empty,
  // which FindChild answers with the root itself.
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  // Root names may repeat: when one matching root lacks the rest of the path, the search goes on
  // to the next root of that name.
  for (Object* root : roots_)
    if (root && root->name == first && !root->IsDestroyed())
      if (Object* found = root->FindChild(rest)) return found;
  return nullptr;
}

bool ResolveTarget(const Engine& engine, std::string_view text, PathTarget& out, std::string* error) {
  out = {};
  // "@Timer" may name a type, while "@./X" and "@A/B" can only be paths. An unregistered name
  // falls through to the object lookup below.
  bool typed = text.size() > 1 && text[0] == '@' && text[1] != '.' && text.find('/') == std::string_view::npos;
  if (typed) {
    const TypeInfo* type = Registry::Find(std::string(text.substr(1)));
    if (type) {
      // A registered type name wins over an object of the same name, even when no component of
      // that type is live: that case fails here instead of trying the object.
      out.component = engine.FindComponent(*type);
      if (!out.component) {
        *error = "no live " + std::string(text.substr(1));
        return false;
      }
      out.object = &out.component->object();
      return true;
    }
  }
  out.object = engine.Find(std::string(text));
  if (!out.object) {
    *error = (typed ? "unknown type " : "no object ") + std::string(text);
    return false;
  }
  return true;
}

bool SplitMember(std::string_view text, std::string& target, std::string& member, std::string* error) {
  size_t dot = text.find('.');
  // Both sides must be non-empty, so "x", ".x" and "x." are refused. "A/B.pos.x" gives "A/B" and
  // "pos.x".
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) {
    *error = "expected TARGET.name in " + std::string(text);
    return false;
  }
  target = std::string(text.substr(0, dot));
  member = std::string(text.substr(dot + 1));
  return true;
}

bool ResolveField(const PathTarget& target, std::string_view dotted, FieldPath& out, std::string* error) {
  out = {};
  auto parts = Split(dotted, '.');
  const std::string& name = parts[0];
  // A named component is the only one searched. For a plain object the first component in list
  // order that has the field wins, so a later one with the same field name is hidden.
  if (target.component) {
    out.component = target.component;
    out.field = Registry::FindField(*target.component, name);
  } else if (target.object) {
    for (auto& c : target.object->components())
      if (const FieldInfo* f = Registry::FindField(*c, name)) {
        out.component = c.get();
        out.field = f;
        break;
      }
  }
  if (!out.field) {
    *error = "no field " + name + " on " + (target.object ? target.object->Path() : std::string("nothing"));
    return false;
  }
  // The keys are not checked here; a wrong one shows up when Get or Set walks the record.
  out.keys.assign(parts.begin() + 1, parts.end());
  return true;
}

bool ResolveField(const Engine& engine, std::string_view text, FieldPath& out, std::string* error) {
  std::string targetText, member;
  if (!SplitMember(text, targetText, member, error)) return false;
  PathTarget target;
  return ResolveTarget(engine, targetText, target, error) && ResolveField(target, member, out, error);
}

bool FieldPath::Get(nlohmann::json& out, std::string* error) const {
  out = field->get(*component);
  for (const auto& key : keys) {
    if (!out.is_object() || !out.contains(key)) {
      *error = "no field " + key;
      return false;
    }
    // The child lives inside `out`, so it is copied out before `out` is replaced.
    nlohmann::json inner = out[key];
    out = std::move(inner);
  }
  return true;
}

bool FieldPath::Read(Value& out, std::string* error) const {
  // Without keys the registered reader keeps the C++ type, which ObjectArgument relies on to
  // recognise object pointers and references.
  if (keys.empty()) {
    out = field->read(*component);
    return true;
  }
  nlohmann::json value;
  if (!Get(value, error)) return false;
  out = Value::Json(std::move(value));
  return true;
}

bool FieldPath::Set(const nlohmann::json& value, const FieldContext& context, std::string* error) const {
  try {
    if (keys.empty()) {
      field->set(*component, value, context);
      return true;
    }
    // A nested write edits a JSON copy and sets the field as a whole: key "x" with value 5 on
    // {"x":1,"y":2} writes back {"x":5,"y":2}. The setter therefore converts the complete value,
    // and its exceptions become the error text.
    nlohmann::json whole = field->get(*component);
    nlohmann::json* at = &whole;
    for (const auto& key : keys) {
      // Checked before indexing, because operator[] would add a missing key to the record instead
      // of failing.
      if (!at->is_object() || !at->contains(key)) {
        *error = "no field " + key;
        return false;
      }
      at = &(*at)[key];
    }
    *at = value;
    field->set(*component, whole, context);
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}
