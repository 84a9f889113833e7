#pragma once
// Each component type registers once: its fields (settable from scene files and the driver), its
// hooks and its operations (callable by name from hook bindings and the driver). A component
// describes itself in its .cpp:
//   void CounterManager::Describe(TypeBuilder<CounterManager>& t) {
//     t.Field("startValue", &CounterManager::startValue);
//     t.Hook("OnEndCount", &CounterManager::OnEndCount);
//     t.Op("StartCount", &CounterManager::StartCount);
//   }
// and its folder's registration function calls Registry::Add<CounterManager>("CounterManager").
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/hook.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/service.h"
#include "engine/value.h"

using json = nlohmann::json;

// Resolves "@path" references while a scene or a copy is built.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // "@A/B" from the scene's roots, "@./X" and "@../X" from `from`, "@." is `from` itself.
  virtual Object* Resolve(const std::string& ref, Object* from) const = 0;
};

struct FieldContext {
  Object* self = nullptr;
  const RefResolver* resolver = nullptr;
  Object* Resolve(const std::string& ref) const;
};

std::string ObjectRef(const Object* o);  // "@Canvas/Timer", or null JSON for none
// An operation's object argument: the object itself from code, or its path ("@Canvas/Timer") from a
// binding or a script, resolved in the live world; null when nothing is there.
Object* ObjectArgument(const Value& v);

template <class T>
struct FieldCodec {
  static void Set(T& field, const json& j, const FieldContext&) {
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
      if (j.is_number()) {
        field = JsonNumber<T>(j);  // a number the field cannot hold is an error, not a wrap
        return;
      }
    }
    field = j.get<T>();
  }
  static json Get(const T& field) { return json(field); }
};

// Reference fields are checked references: "@path" to an object, or to the first component of the
// field's type on that object.
template <class C>
requires std::derived_from<C, Component>
struct FieldCodec<Ref<C>> {
  static void Set(Ref<C>& field, const json& j, const FieldContext& ctx) {
    if (j.is_null()) {
      field = nullptr;
      return;
    }
    if (!j.is_string()) throw std::invalid_argument("expected a reference \"@path\"");
    Object* o = ctx.Resolve(j.get<std::string>());
    C* c = o->GetComponent<C>();
    if (!c) throw std::invalid_argument("no matching component on " + j.get<std::string>());
    field = c;
  }
  static json Get(const Ref<C>& field) { return field ? json(ObjectRef(&field->object())) : json(nullptr); }
};

template <>
struct FieldCodec<Ref<Object>> {
  static void Set(Ref<Object>& field, const json& j, const FieldContext& ctx) {
    if (!j.is_null() && !j.is_string()) throw std::invalid_argument("expected a reference \"@path\"");
    field = j.is_null() ? nullptr : ctx.Resolve(j.get<std::string>());
  }
  static json Get(const Ref<Object>& field) { return field ? json(ObjectRef(field.get())) : json(nullptr); }
};

template <class E>
struct FieldCodec<std::vector<E>> {
  static void Set(std::vector<E>& field, const json& j, const FieldContext& ctx) {
    if (!j.is_array()) throw std::invalid_argument("expected a list");
    std::vector<E> out;
    for (auto& e : j) {
      E value{};
      FieldCodec<E>::Set(value, e, ctx);
      out.push_back(std::move(value));
    }
    field = std::move(out);
  }
  static json Get(const std::vector<E>& field) {
    json out = json::array();
    for (auto& e : field) out.push_back(FieldCodec<E>::Get(e));
    return out;
  }
};

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const json&, const FieldContext&)> set;
  std::function<json(const Component&)> get;
  std::function<Value(const Component&)> read;            // typed, for bindings that pass a field
  std::function<Component*(const Component&)> reference;  // the component a reference field holds
};

struct HookInfo {
  std::string name;
  std::function<HookBase&(Component&)> get;
};

struct OpInfo {
  std::string name;
  bool takesArgument = false;
  std::function<void(Component&, const Value&)> call;
};

// A platform service a component type uses; a scene holding the component needs it provided.
struct ServiceNeed {
  const char* name;
  bool (*provided)();
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> make;
  std::function<bool(const Component&)> isInstance;
  std::vector<FieldInfo> fields;
  std::vector<HookInfo> hooks;
  std::vector<OpInfo> ops;
  std::vector<ServiceNeed> needs;
  std::vector<const TypeInfo*> bases;  // registered base types whose members this type has too

  const FieldInfo* FindField(const std::string& n) const;
  const HookInfo* FindHook(const std::string& n) const;
  const OpInfo* FindOp(const std::string& n) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class C, class F>
  requires std::derived_from<T, C> TypeBuilder& Field(const std::string& name, F C::*member) {
    FieldInfo f;
    f.name = name;
    f.set = [member](Component& c, const json& j, const FieldContext& ctx) {
      FieldCodec<F>::Set(static_cast<T&>(c).*member, j, ctx);
    };
    f.get = [member](const Component& c) { return FieldCodec<F>::Get(static_cast<const T&>(c).*member); };
    f.read = [member](const Component& c) { return Value::Of<F>(static_cast<const T&>(c).*member); };
    if constexpr (requires(const F& r) { r.get(); }) {
      using P = std::remove_pointer_t<decltype(std::declval<const F&>().get())>;
      if constexpr (std::derived_from<P, Component>)
        f.reference = [member](const Component& c) -> Component* { return (static_cast<const T&>(c).*member).get(); };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A computed field: read through a getter, written through a setter (optional).
  template <class G, class S = std::nullptr_t>
  TypeBuilder& Property(const std::string& name, G getter, S setter = nullptr) {
    using F = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
    FieldInfo f;
    f.name = name;
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      f.set = [setter](Component& c, const json& j, const FieldContext& ctx) {
        F value{};
        FieldCodec<F>::Set(value, j, ctx);
        std::invoke(setter, static_cast<T&>(c), value);
      };
    } else {
      f.set = [name](Component&, const json&, const FieldContext&) {
        throw std::invalid_argument("field " + name + " is read-only");
      };
    }
    f.get = [getter](const Component& c) { return FieldCodec<F>::Get(std::invoke(getter, static_cast<const T&>(c))); };
    f.read = [getter](const Component& c) { return Value::Of<F>(std::invoke(getter, static_cast<const T&>(c))); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class C, class H>
  requires std::derived_from<T, C> && std::derived_from<H, HookBase> TypeBuilder& Hook(const std::string& name,
                                                                                       H C::*member) {
    info_.hooks.push_back({name, [member](Component& c) -> HookBase& { return static_cast<T&>(c).*member; }});
    return *this;
  }

  // Operations: member functions with no argument or one (the return value is dropped), or a
  // callable taking (T&, const Value&).
  template <class C, class R>
  requires std::derived_from<T, C> TypeBuilder& Op(const std::string& name, R (C::*fn)()) {
    info_.ops.push_back({name, false, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C, class R, class A>
  requires std::derived_from<T, C> TypeBuilder& Op(const std::string& name, R (C::*fn)(A)) {
    info_.ops.push_back({name, true, [fn, name](Component& c, const Value& v) {
                           if (v.Empty()) throw std::invalid_argument("operation " + name + " needs an argument");
                           if constexpr (std::is_same_v<std::remove_cvref_t<A>, Object*>)
                             (static_cast<T&>(c).*fn)(ObjectArgument(v));
                           else
                             (static_cast<T&>(c).*fn)(v.As<std::remove_cvref_t<A>>());
                         }});
    return *this;
  }
  TypeBuilder& Op(const std::string& name, std::function<void(T&, const Value&)> fn, bool takesArgument = true) {
    info_.ops.push_back({name, takesArgument, [fn](Component& c, const Value& v) { fn(static_cast<T&>(c), v); }});
    return *this;
  }

  // The component reaches this service through Service<I>::Get().
  template <class I>
  TypeBuilder& Needs() {
    info_.needs.push_back({Service<I>::Name(), [] { return Service<I>::Find() != nullptr; }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

class Registry {
 public:
  // Registers T under name, with whatever T::Describe declares. Registering twice is harmless.
  template <class T>
  static const TypeInfo& Add(const std::string& name) {
    if (auto* existing = Find(name)) return *existing;
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = typeid(T);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info->make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    TypeBuilder<T> builder(*info);
    if constexpr (requires { T::Describe(builder); }) T::Describe(builder);
    return Store(std::move(info));
  }

  static const TypeInfo* Find(const std::string& name);
  // The most derived registered type of a component.
  static const TypeInfo* Of(const Component& c);
  static std::vector<const TypeInfo*> All();

  // Members visible on a component: its own type's first, then those of registered base types.
  static const FieldInfo* FindField(const Component& c, const std::string& name);
  static const HookInfo* FindHook(const Component& c, const std::string& name);
  static const OpInfo* FindOp(const Component& c, const std::string& name);
  // The first service the component's types need that nobody provided; null when all are there.
  static const char* MissingService(const Component& c);

 private:
  static const TypeInfo& Store(std::unique_ptr<TypeInfo> info);
};
