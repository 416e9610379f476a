#pragma once
// The component registry: per component type its name, a factory, and its operations
// callable by name with zero or one argument (event hooks, messages sent by name, delayed
// calls by name). Fields come from the type's `VisitFields`. Each type is described once,
// by `TypeOf<T>()`; registering it makes it loadable from scene files by name.

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/object.h"

namespace recess {

/// The argument of an operation called by name.
using OpArg = std::variant<std::monostate, bool, int, float, std::string>;

struct ComponentType {
  std::string name;
  /// Small number of this type, in order of first description; indexes the lookup table.
  int index = -1;
  std::function<std::unique_ptr<Component>()> make;
  /// Returns false when the argument does not fit the operation.
  std::map<std::string, std::function<bool(Component&, const OpArg&)>, std::less<>> ops;
  /// A keeper of a single instance (the first one wins): whether a copy of an object carrying
  /// it, made now, removes itself in this component's Awake (switches its object off and
  /// destroys it, looking at nothing else of it). From `static bool RefusesCopies()`; null
  /// for other types.
  bool (*refusesCopies)() = nullptr;
  /// Neither Awake, OnEnable, OnDisable nor OnDestroy of its own: waking it or putting it to
  /// sleep runs none of its code.
  bool quiet = false;

  /// Calls the named operation; false if there is none or the argument does not fit.
  bool Call(Component& c, std::string_view op, const OpArg& arg = {}) const;
};

namespace detail {

int NextTypeIndex();

template <class A>
bool ConvertArg(const OpArg& arg, A& out) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, std::string>) {
    if (auto* s = std::get_if<std::string>(&arg)) { out = *s; return true; }
    return false;
  } else if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&arg)) { out = *b; return true; }
    if (auto* i = std::get_if<int>(&arg)) { out = *i != 0; return true; }
    return false;
  } else if constexpr (std::is_same_v<D, int>) {
    if (auto* i = std::get_if<int>(&arg)) { out = *i; return true; }
    return false;
  } else if constexpr (std::is_same_v<D, float>) {
    if (auto* f = std::get_if<float>(&arg)) { out = *f; return true; }
    if (auto* i = std::get_if<int>(&arg)) { out = static_cast<float>(*i); return true; }
    return false;
  } else {
    static_assert(sizeof(D) == 0, "operation argument type not supported");
  }
}

}  // namespace detail

/// Builds the operation table of type T.
template <class T>
class OpTable {
 public:
  explicit OpTable(ComponentType& t) : t_(t) {}

  template <class R>
  OpTable& Op(std::string name, R (T::*fn)()) {
    t_.ops[std::move(name)] = [fn](Component& c, const OpArg&) {
      Invoke(static_cast<T&>(c), [&](T& self) { return (self.*fn)(); });
      return true;
    };
    return *this;
  }
  template <class R, class A>
  OpTable& Op(std::string name, R (T::*fn)(A)) {
    t_.ops[std::move(name)] = [fn](Component& c, const OpArg& arg) {
      std::remove_cvref_t<A> a{};
      if (!detail::ConvertArg(arg, a)) return false;
      Invoke(static_cast<T&>(c), [&](T& self) { return (self.*fn)(a); });
      return true;
    };
    return *this;
  }

 private:
  // An operation returning a routine is started as a routine owned by the component.
  template <class F>
  static void Invoke(T& self, F&& f) {
    if constexpr (std::is_same_v<decltype(f(self)), Routine>) self.StartRoutine(f(self));
    else f(self);
  }
  ComponentType& t_;
};

template <class T>
concept HasOps = requires(OpTable<T>& t) { T::DescribeOps(t); };

template <class T>
concept KeepsSingleInstance = requires {
  { T::RefusesCopies() } -> std::same_as<bool>;
};

/// The type's lifecycle callbacks are all Component's own (an override anywhere below reads as
/// a member pointer of another class, an inaccessible one as not quiet).
template <class T>
concept QuietLifecycle = requires {
  &T::Awake;
  &T::OnEnable;
  &T::OnDisable;
  &T::OnDestroy;
} && std::is_same_v<decltype(&T::Awake), void (Component::*)()> &&
    std::is_same_v<decltype(&T::OnEnable), void (Component::*)()> &&
    std::is_same_v<decltype(&T::OnDisable), void (Component::*)()> &&
    std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>;

/// The one description of component type T. T names itself with `static constexpr
/// std::string_view kTypeName` and may list operations in `static void DescribeOps(OpTable<T>&)`
/// and say it keeps a single instance with `static bool RefusesCopies()`.
template <class T>
const ComponentType& TypeOf() {
  static const ComponentType type = [] {
    ComponentType t;
    t.name = std::string(T::kTypeName);
    t.index = detail::NextTypeIndex();
    if constexpr (std::is_default_constructible_v<T>) t.make = [] { return std::make_unique<T>(); };
    if constexpr (HasOps<T>) {
      OpTable<T> table(t);
      T::DescribeOps(table);
    }
    if constexpr (KeepsSingleInstance<T>) t.refusesCopies = &T::RefusesCopies;
    t.quiet = QuietLifecycle<T>;
    return t;
  }();
  return type;
}

template <class Derived>
const ComponentType& ComponentOf<Derived>::Type() const {
  return TypeOf<Derived>();
}

class ComponentRegistry {
 public:
  template <class T>
  void Register() {
    Add(TypeOf<T>());
  }
  void Add(const ComponentType& t) { byName_[t.name] = &t; }
  const ComponentType* Find(std::string_view name) const;
  std::vector<const ComponentType*> All() const;

 private:
  std::map<std::string, const ComponentType*, std::less<>> byName_;
};

/// Calls operation `op` on every component of `obj` that has it ("send a message").
/// Returns how many components took it.
int SendMessage(SceneObject& obj, std::string_view op, const OpArg& arg = {});

/// The process-wide table of loadable component types (type descriptions are static data).
ComponentRegistry& Components();

}  // namespace recess
