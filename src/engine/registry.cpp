/*
 * Holds the table of registered component types and looks them up by name, by C++ type or through
 * a component instance. Member lookups walk the list from TypesOf and take the first match, so a
 * component's exact type can override a name that its base types also declare.
 */
#include "engine/registry.h"

#include <mutex>

#include "engine/engine.h"

namespace {
struct RegistryState {
  // Owns the entries; byType points at the same heap objects, which stay put as the maps grow.
  std::map<std::string, std::unique_ptr<TypeInfo>> byName;
  std::map<std::type_index, TypeInfo*> byType;
};
RegistryState& State() {
  // Built on first use, so registration works even during static initialisation.
  static RegistryState s;
  return s;
}

template <class Info>
const Info* FindIn(const std::vector<Info>& list, const std::string& name) {
  for (auto& i : list)
    if (i.name == name) return &i;
  return nullptr;
}

// Every registered type this component is an instance of, most derived first.
std::vector<const TypeInfo*> TypesOf(const Component& c) {
  std::vector<const TypeInfo*> out;
  if (auto* exact = Registry::Of(c)) out.push_back(exact);
  // The exact type is skipped as already listed. The others follow in name order, not by
  // inheritance depth, so two base types sharing a member name are decided alphabetically.
  for (auto& [name, info] : State().byName)
    if (info.get() != (out.empty() ? nullptr : out[0]) && info->isInstance(c)) out.push_back(info.get());
  return out;
}
}  // namespace

// Throws instead of returning null, so a field setter stops before it stores anything.
Object* FieldContext::Resolve(const std::string& ref) const {
  if (!resolver) throw std::invalid_argument("references cannot be resolved here");
  Object* o = resolver->Resolve(ref, self);
  if (!o) throw std::invalid_argument("no object at " + ref);
  return o;
}

std::string ObjectRef(const Object* o) {
  if (!o) return {};
  // Appended rather than "@" + path: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
  std::string ref = "@";
  ref += o->Path();
  return ref;
}

Object* ObjectArgument(const Value& v) {
  // A pointer any_cast yields null on a type mismatch, so each form is tried in turn and text
  // comes last. A Ref whose target is gone gives null without a path lookup.
  if (auto* p = std::any_cast<Object*>(&v.Typed())) return *p;
  if (auto* r = std::any_cast<Ref<Object>>(&v.Typed())) return r->get();
  Engine* engine = Engine::Current();
  return engine ? engine->Find(v.As<std::string>()) : nullptr;
}

const FieldInfo* TypeInfo::FindField(const std::string& n) const { return FindIn(fields, n); }
const HookInfo* TypeInfo::FindHook(const std::string& n) const { return FindIn(hooks, n); }
const OpInfo* TypeInfo::FindOp(const std::string& n) const { return FindIn(ops, n); }

const TypeInfo* Registry::Find(const std::string& name) {
  auto& s = State();
  auto it = s.byName.find(name);
  return it == s.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Of(const Component& c) {
  auto& s = State();
  // typeid on a polymorphic reference gives the runtime type. The match is exact: an unregistered
  // subclass finds nothing here, though TypesOf still lists its registered bases.
  auto it = s.byType.find(std::type_index(typeid(c)));
  return it == s.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : State().byName) out.push_back(info.get());
  return out;
}

const FieldInfo* Registry::FindField(const Component& c, const std::string& name) {
  for (auto* t : TypesOf(c))
    if (auto* f = t->FindField(name)) return f;
  return nullptr;
}

const HookInfo* Registry::FindHook(const Component& c, const std::string& name) {
  for (auto* t : TypesOf(c))
    if (auto* h = t->FindHook(name)) return h;
  return nullptr;
}

const OpInfo* Registry::FindOp(const Component& c, const std::string& name) {
  for (auto* t : TypesOf(c))
    if (auto* o = t->FindOp(name)) return o;
  return nullptr;
}

const char* Registry::MissingService(const Component& c) {
  // Asks each need afresh, so the answer follows services provided since the last call.
  for (auto* t : TypesOf(c))
    for (const ServiceNeed& need : t->needs)
      if (!need.provided()) return need.name;
  return nullptr;
}

const TypeInfo& Registry::Store(std::unique_ptr<TypeInfo> info) {
  auto& s = State();
  // Taken before the move below empties `info`. Add returns early for a known name, so no owned
  // entry is replaced while byType points to it.
  TypeInfo* raw = info.get();
  s.byType[raw->type] = raw;
  s.byName[raw->name] = std::move(info);
  return *raw;
}
