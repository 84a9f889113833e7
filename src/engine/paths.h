#pragma once
// Names of objects, components and fields as scene data, scripts and bindings write them, resolved
// in one place:
//   objects     "@A/B" or "A/B" from the roots (the open scene's, then those kept across scenes);
//               "@./X", "@../X", "@." and "@.." from the object that holds the reference;
//   components  "@Type": the first live component of a registered type, running ones first;
//   fields      "TARGET.field.key.key": a registered field of the target, then keys into its record.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/value.h"

class Component;
class Engine;
class Object;
struct FieldContext;
struct FieldInfo;

class PathResolver {
 public:
  // `roots` are searched in order for absolute paths; `parentOf` (optional) tells the parent of an
  // object, so a template copy not yet placed can name its future parent.
  explicit PathResolver(std::vector<Object*> roots, std::function<Object*(Object*)> parentOf = {});
  // Null when nothing is at the path.
  Object* FindObject(std::string_view path, Object* from = nullptr) const;

 private:
  Object* Parent(Object* o) const;
  std::vector<Object*> roots_;
  std::function<Object*(Object*)> parentOf_;
};

// An object path or "@Type" in the engine's live world.
struct PathTarget {
  Object* object = nullptr;
  Component* component = nullptr;  // only for "@Type"
};
bool ResolveTarget(const Engine& engine, std::string_view text, PathTarget& out, std::string* error);

// "TARGET.rest" split at the first dot.
bool SplitMember(std::string_view text, std::string& target, std::string& member, std::string* error);

// A registered field of a component, and keys into its record value.
struct FieldPath {
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
  std::vector<std::string> keys;

  // The value the keys lead to, as JSON; false with `error` when a key is missing.
  bool Get(nlohmann::json& out, std::string* error) const;
  // The field as a typed value when no keys are given (a binding's argument), JSON otherwise.
  bool Read(Value& out, std::string* error) const;
  // Replaces the value the keys lead to.
  bool Set(const nlohmann::json& value, const FieldContext& context, std::string* error) const;
};
// "field.key.key" on a target: the first component of the target (or the named one) with the field.
bool ResolveField(const PathTarget& target, std::string_view dotted, FieldPath& out, std::string* error);
// "TARGET.field.key" in the engine's live world.
bool ResolveField(const Engine& engine, std::string_view text, FieldPath& out, std::string* error);
