/*
 * Builds object trees from JSON in three passes: prefab entries are replaced in the JSON, objects
 * and components are created from the result, then fields and hooks are set. The last pass waits
 * until the trees exist, so a reference may name an object described later. A Pending list links
 * the last two passes and points into the JSON, which must stay alive and unchanged until then.
 * Expansion reports failure through a string and the later passes by throwing BuildError; Build
 * and BuildOne turn both into an error text with no roots.
 */
#include "engine/scene_builder.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/paths.h"
#include "engine/registry.h"

namespace {
// Counts prefabs loaded through one another, not child nesting. Depths 0 to 16 load and 17 is
// refused, which ends a prefab that includes itself.
constexpr int kMaxPrefabDepth = 16;

// Build and BuildOne catch this type alone, so the helpers wrap errors from JSON conversions and
// setters in it.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Empty parts are left out: "a.json", "Canvas/Timer" and "tag" give "a.json: object
// 'Canvas/Timer': key 'tag'".
std::string Where(const std::string& label, const std::string& objectPath, const std::string& key) {
  std::string s = label;
  if (!objectPath.empty()) s += ": object '" + objectPath + "'";
  if (!key.empty()) s += ": key '" + key + "'";
  return s;
}

std::optional<nlohmann::json> ParseFile(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto j = nlohmann::json::parse(buffer.str(), nullptr, false);
  if (j.is_discarded()) {
    *error = "not valid JSON: " + file.string();
    return std::nullopt;
  }
  return j;
}

// j[key] when it is a text, else fallback: for labels and matching, never a reason to throw.
std::string TextOr(const nlohmann::json& j, const char* key, const std::string& fallback) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool SafeName(const std::string& name) {
  // The name becomes part of a file path: "ui/button" passes, while "../x", "/x" and "a.b" are
  // refused.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/')) return false;
  return true;
}

// Applies an including object's keys to a prefab: components merge by type and children by name
// (recursively), so an instance can change one label's text or bind one button; other keys replace.
void MergeOverrides(nlohmann::json& base, const nlohmann::json& over) {
  for (auto& [key, value] : over.items()) {
    // Copying this key would make the merged object name the same prefab again and expand it until
    // the depth limit. A "prefab" key of the base stays, for the next round of expansion.
    if (key == "prefab") continue;
    if (key == "components" && base.contains("components") && base["components"].is_array() && value.is_array()) {
      for (auto& oc : value) {
        auto& list = base["components"];
        auto same = std::find_if(list.begin(), list.end(), [&](const nlohmann::json& bc) {
          // The fallbacks differ so that two entries without a type do not match.
          return bc.is_object() && oc.is_object() && TextOr(bc, "type", "") == TextOr(oc, "type", "?");
        });
        if (same == list.end()) {
          list.push_back(oc);
        } else {
          // Each key is replaced whole: text "B" over a Label with text "A" and size 2 gives text
          // "B", size 2, but an overriding hook list drops the prefab's bindings for that hook.
          for (auto& [k, v] : oc.items()) (*same)[k] = v;
        }
      }
    } else if (key == "children" && base.contains("children") && base["children"].is_array() && value.is_array()) {
      for (auto& child : value) {
        auto& list = base["children"];
        auto same = std::find_if(list.begin(), list.end(), [&](const nlohmann::json& bc) {
          // A child that names a prefab is added as a new one, even beside a base child of the
          // same name. The base child may still be an unexpanded prefab entry; overrides merged
          // into it apply when it is expanded.
          return bc.is_object() && child.is_object() && !child.contains("prefab") &&
                 TextOr(bc, "name", "") == TextOr(child, "name", "?");
        });
        if (same == list.end()) {
          list.push_back(child);
        } else {
          MergeOverrides(*same, child);
        }
      }
    } else {
      base[key] = value;
    }
  }
}

// Replaces {"prefab": NAME, ...} by the prefab's object with the overrides applied.
void ExpandPrefabs(nlohmann::json& object, int depth, const std::string& path, std::string* error) {
  // The error must be empty on entry: text in it counts as an earlier failure and stops the walk,
  // remaining siblings included.
  if (!error->empty()) return;
  if (!object.is_object()) {
    *error = "object '" + path + "': expected an object";
    return;
  }
  if (object.contains("prefab")) {
    if (depth > kMaxPrefabDepth) {
      *error = "object '" + path + "': key 'prefab': prefabs nested too deep";
      return;
    }
    std::string name = object["prefab"].is_string() ? object["prefab"].get<std::string>() : "";
    if (!SafeName(name)) {
      *error = "object '" + path + "': key 'prefab': bad prefab name";
      return;
    }
    std::string readError;
    auto prefab = ParseFile(Assets::Path("prefabs/" + name + ".json"), &readError);
    if (!prefab) {
      *error = "object '" + path + "': key 'prefab': " + readError;
      return;
    }
    // The overrides are read from object, so the merge needs a separate value before object is
    // overwritten. The result is expanded again because the prefab may itself build on a prefab or
    // hold children that do.
    nlohmann::json merged = *prefab;
    MergeOverrides(merged, object);
    object = std::move(merged);
    ExpandPrefabs(object, depth + 1, path, error);
    return;
  }
  if (object.contains("children")) {
    auto& children = object["children"];
    if (!children.is_array()) {
      *error = "object '" + path + "': key 'children': expected a list";
      return;
    }
    for (auto& child : children) {
      std::string childName = child.is_object() && child.contains("name") && child["name"].is_string()
                                  ? child["name"].get<std::string>()
                                  : "?";
      ExpandPrefabs(child, depth, path.empty() ? childName : path + "/" + childName, error);
    }
  }
}

// Finds referenced objects while the new ones are still detached. Build fills newRoots; BuildOne
// leaves it empty and sets the copy's root and future parent, so absolute paths do not search the
// copy.
class Resolver : public RefResolver {
 public:
  std::vector<Object*> newRoots;
  std::vector<Object*> liveRoots;
  Object* copyRoot = nullptr;  // a template copy: its own path from the scene is not known yet
  Object* copyFutureParent = nullptr;

  Object* Resolve(const std::string& ref, Object* from) const override {
    if (ref.empty() || ref[0] != '@') return nullptr;
    std::vector<Object*> roots = newRoots;
    roots.insert(roots.end(), liveRoots.begin(), liveRoots.end());
    // The copy's root is not attached yet. Answering with its future parent lets "@../X" reach the
    // siblings it will have.
    PathResolver paths(std::move(roots), [this](Object* o) { return o == copyRoot ? copyFutureParent : o->parent(); });
    return paths.FindObject(ref, from);
  }
};

// Both pointers are borrowed: the component belongs to its object, and the description lies inside
// the JSON given to BuildObject.
struct Pending {
  Component* component;
  const nlohmann::json* description;
  std::string objectPath;
};

void ApplyTransform(Object& o, const nlohmann::json& j, const std::string& label, const std::string& path) {
  auto read = [&](const char* key, Vec3& into) {
    if (!j.contains(key)) return;
    try {
      into = j[key].get<Vec3>();
    } catch (const std::exception& e) {
      throw BuildError(Where(label, path, key) + ": " + e.what());
    }
  };
  read("position", o.transform.position);
  read("rotation", o.transform.rotation);
  read("scale", o.transform.scale);
}

// Entries join pending parent first, then children in list order, and ApplyMembers keeps that
// order. A throw frees the partial tree through its unique_ptrs, after which pending must not be
// used.
std::unique_ptr<Object> BuildObject(const nlohmann::json& j, const std::string& label, const std::string& parentPath,
                                    std::vector<Pending>& pending) {
  if (!j.is_object()) throw BuildError(Where(label, parentPath, "") + ": expected an object");
  if (j.contains("name") && !j["name"].is_string())
    throw BuildError(Where(label, parentPath, "name") + ": expected a text");
  std::string name = TextOr(j, "name", "Object");
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  // "prefab" is not listed because expansion has already replaced such entries. Refusing unknown
  // keys turns a misspelt one into an error instead of a setting that is silently ignored.
  static const std::vector<std::string> known = {"name",     "tag",   "active",     "position",
                                                 "rotation", "scale", "components", "children"};
  for (auto& [key, value] : j.items())
    if (std::find(known.begin(), known.end(), key) == known.end())
      throw BuildError(Where(label, path, key) + ": unknown key");
  auto o = std::make_unique<Object>(name);
  o->SetSource(j);
  try {
    o->tag = j.value("tag", std::string());
    o->SetActive(j.value("active", true));
  } catch (const std::exception& e) {
    throw BuildError(Where(label, path, "") + ": " + e.what());
  }
  ApplyTransform(*o, j, label, path);
  if (j.contains("components")) {
    if (!j["components"].is_array()) throw BuildError(Where(label, path, "components") + ": expected a list");
    // This has to be a reference: its address goes into pending, and a local copy would die with
    // the iteration.
    for (auto& c : j["components"]) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        throw BuildError(Where(label, path, "type") + ": a component needs a type");
      std::string type = c["type"].get<std::string>();
      const TypeInfo* info = Registry::Find(type);
      if (!info || !info->make) throw BuildError(Where(label, path, "type") + ": unknown type " + type);
      Component* made = o->AttachComponent(info->make());
      if (const char* missing = Registry::MissingService(*made))
        throw BuildError(Where(label, path, "type") + ": " + type + " needs the service " + missing +
                         ", which nobody provided");
      pending.push_back({made, &c, path});
    }
  }
  if (j.contains("children")) {
    // ExpandPrefabs has already refused "children" that is not a list, hence no check here.
    for (auto& child : j["children"]) o->AdoptChild(BuildObject(child, label, path, pending));
  }
  return o;
}

// Looks up the target, operation and argument source at build time, so a wrong name fails the load
// and not the first raise. The returned function holds raw pointers: tokens guard the components,
// while the registry entries must stay in place as long as the binding exists.
HookBase::Bound MakeBinding(const nlohmann::json& b, const FieldContext& ctx, const std::string& where) {
  if (!b.is_object() || !b.contains("target") || !b.contains("call"))
    throw BuildError(where + ": a binding needs target and call");
  Object* target = ctx.Resolve(b["target"].get<std::string>());
  std::string call = b["call"].get<std::string>();
  std::string typeName;
  // "CounterManager.SetDefaultTimer" splits into that type and "SetDefaultTimer". Without a dot,
  // all components of the target are searched, and two that offer the operation are an error.
  if (auto dot = call.find('.'); dot != std::string::npos) {
    typeName = call.substr(0, dot);
    call = call.substr(dot + 1);
  }
  Component* component = nullptr;
  const OpInfo* op = nullptr;
  for (auto& c : target->components()) {
    if (!typeName.empty()) {
      const TypeInfo* t = Registry::Find(typeName);
      if (!t || !t->isInstance(*c)) continue;
    }
    if (const OpInfo* found = Registry::FindOp(*c, call)) {
      if (component) throw BuildError(where + ": operation " + call + " is ambiguous on " + target->Path());
      component = c.get();
      op = found;
    }
  }
  if (!op) throw BuildError(where + ": no operation " + b["call"].get<std::string>() + " on " + target->Path());

  std::optional<Value> constant;
  if (b.contains("arg")) constant = Value::Json(b["arg"]);
  std::function<Value()> fromField;
  if (b.contains("argFrom")) {
    // "@Path:Type.field"
    std::string ref = b["argFrom"].get<std::string>();
    // In "@Video:VideoPlayerManager.currentData" the colon is at 6 and the dot at 25, leaving 18
    // characters for the type. The dot is sought from the end because "@../X" has dots of its own;
    // one before the colon means the field is missing.
    auto colon = ref.find(':');
    auto dot = ref.rfind('.');
    if (colon == std::string::npos || dot == std::string::npos || dot < colon)
      throw BuildError(where + ": argFrom must be \"@Path:Type.field\"");
    Object* source = ctx.Resolve(ref.substr(0, colon));
    const TypeInfo* st = Registry::Find(ref.substr(colon + 1, dot - colon - 1));
    if (!st) throw BuildError(where + ": argFrom names an unknown type");
    Component* sc = nullptr;
    for (auto& c : source->components())
      if (st->isInstance(*c)) sc = c.get();
    if (!sc) throw BuildError(where + ": no " + st->name + " on " + source->Path());
    const FieldInfo* field = Registry::FindField(*sc, ref.substr(dot + 1));
    if (!field) throw BuildError(where + ": no field " + ref.substr(dot + 1));
    auto token = sc->AliveToken();
    // Runs at each raise, so it passes the field's value at that moment. Once the source is
    // destroyed it gives an empty Value, and the call still goes ahead.
    fromField = [field, sc, token]() { return token.expired() ? Value{} : field->read(*sc); };
  }
  auto token = component->AliveToken();
  std::string opName = op->name;
  return [component, op, token, constant, fromField, opName](const Value& raised) {
    if (token.expired()) return;  // the target was destroyed: the binding is gone with it
    // argFrom wins over arg, and arg over the raised value. The conditional yields a temporary,
    // which the const reference keeps alive for the call.
    const Value& arg = fromField ? fromField() : constant ? *constant : raised;
    try {
      op->call(*component, op->takesArgument ? arg : Value{});
    } catch (const std::exception& e) {
      Log::Error("Hook call " + opName + " failed: " + std::string(e.what()));
    }
  };
}

// Keys come in the sorted order nlohmann::json stores them in, not file order, so setters cannot
// rely on the order written. A field wins over a hook of the same name, and "type" and "enabled"
// are never looked up as either.
void ApplyMembers(const std::vector<Pending>& pending, const std::string& label, const RefResolver& resolver) {
  for (auto& p : pending) {
    FieldContext ctx{&p.component->object(), &resolver};
    for (auto& [key, value] : p.description->items()) {
      if (key == "type") continue;
      std::string where = Where(label, p.objectPath, key);
      if (key == "enabled") {
        if (!value.is_boolean()) throw BuildError(where + ": expected true or false");
        p.component->SetEnabled(value.get<bool>());
        continue;
      }
      if (const FieldInfo* f = Registry::FindField(*p.component, key)) {
        try {
          f->set(*p.component, value, ctx);
        } catch (const BuildError&) {
          // This message already names its place; the next handler would add it twice.
          throw;
        } catch (const std::exception& e) {
          throw BuildError(where + ": " + e.what());
        }
        continue;
      }
      if (const HookInfo* h = Registry::FindHook(*p.component, key)) {
        if (!value.is_array()) throw BuildError(where + ": expected a list of bindings");
        for (auto& b : value) {
          try {
            h->get(*p.component).Bind(MakeBinding(b, ctx, where));
          } catch (const BuildError&) {
            throw;
          } catch (const std::exception& e) {
            throw BuildError(where + ": " + e.what());
          }
        }
        continue;
      }
      throw BuildError(where + ": unknown field or hook");
    }
  }
}
}  // namespace

std::optional<nlohmann::json> SceneBuilder::ReadDescription(const std::filesystem::path& file, std::string* error) {
  auto j = ParseFile(file, error);
  if (!j) return std::nullopt;
  return ExpandDescription(std::move(*j), file.string(), error);
}

std::optional<nlohmann::json> SceneBuilder::ExpandDescription(nlohmann::json j, const std::string& label,
                                                              std::string* error) {
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    *error = label + ": key 'objects': expected a list of objects";
    return std::nullopt;
  }
  for (auto& o : j["objects"]) {
    std::string name =
        o.is_object() && o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : "?";
    ExpandPrefabs(o, 0, name, error);
    if (!error->empty()) {
      *error = label + ": " + *error;
      return std::nullopt;
    }
  }
  return j;
}

BuiltObjects SceneBuilder::Build(const nlohmann::json& description, const std::string& label,
                                 const std::vector<Object*>& liveRoots) {
  BuiltObjects out;
  std::vector<Pending> pending;
  Resolver resolver;
  resolver.liveRoots = liveRoots;
  try {
    if (!description.contains("objects") || !description["objects"].is_array())
      throw BuildError(Where(label, "", "objects") + ": expected a list of objects");
    // Expansion rewrites the JSON, so it works on a copy. Pending points into that copy, so
    // ApplyMembers has to run within this scope. An already expanded description passes through
    // unchanged.
    nlohmann::json objects = description["objects"];
    for (auto& o : objects) {
      std::string error;
      ExpandPrefabs(o, 0, TextOr(o, "name", "?"), &error);
      if (!error.empty()) throw BuildError(label + ": " + error);
    }
    for (auto& o : objects) out.roots.push_back(BuildObject(o, label, "", pending));
    for (auto& r : out.roots) resolver.newRoots.push_back(r.get());
    ApplyMembers(pending, label, resolver);
  } catch (const BuildError& e) {
    // Also destroys the roots completed before the failure, so the caller gets either objects or
    // an error.
    out.roots.clear();
    out.error = e.what();
  }
  return out;
}

BuiltObjects SceneBuilder::BuildOne(const nlohmann::json& objectDescription, const std::string& label,
                                    const std::vector<Object*>& liveRoots, Object* futureParent) {
  BuiltObjects out;
  std::vector<Pending> pending;
  Resolver resolver;
  resolver.liveRoots = liveRoots;
  try {
    nlohmann::json copy = objectDescription;
    std::string error;
    ExpandPrefabs(copy, 0, TextOr(copy, "name", "Object"), &error);
    if (!error.empty()) throw BuildError(label + ": " + error);
    std::string parentPath = futureParent ? futureParent->Path() : "";
    out.roots.push_back(BuildObject(copy, label, parentPath, pending));
    resolver.copyRoot = out.roots.front().get();
    resolver.copyFutureParent = futureParent;
    ApplyMembers(pending, label, resolver);
  } catch (const BuildError& e) {
    out.roots.clear();
    out.error = e.what();
  }
  return out;
}
