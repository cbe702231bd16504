#pragma once
// Component types and their declared fields.
//
// Every component class declares its fields once, in a static template
//   template <class Self> static void Describe(engine::Fields<Self>& f) {
//     Base::Describe(f);                 // inherited fields first
//     f("speed", &MyBehaviour::speed);   // name, member
//     f.Message("RaysAnim", &MyBehaviour::RaysAnim);  // named handler
//   }
// and puts ENGINE_COMPONENT(MyBehaviour) in its body. The one declaration
// serves the scene loader (fields set from JSON by name), Instantiate (fields
// copied, references into the copied subtree remapped) and messages by name
// (animation events, Invoke by name; a virtual handler runs its most derived
// override).
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/object/ref.h"

namespace engine {

class Component;
class GameObject;

// What the scene loader offers a field while it reads one.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Throws a load error naming the file and the object path.
  [[noreturn]] virtual void Fail(const std::string& message) = 0;
  // References resolve after the whole file is built; `set` receives the target.
  virtual void ResolveObject(const std::string& path, std::function<void(GameObject*, LoadContext&)> set) = 0;
};

// Original → copy, for every object and component of an instantiated subtree.
struct RemapContext {
  std::unordered_map<const void*, void*> map;
  template <class T>
  T* Find(const T* original) const {
    auto it = map.find(original);
    return it == map.end() ? nullptr : static_cast<T*>(it->second);
  }
};

using MessageArg = std::variant<std::monostate, std::string, int, float>;

template <class T, class = void>
struct FieldTraits;  // Load(T&, json, ctx), Remap(T&, ctx)

template <class T>
concept Describable = requires { &T::template Describe<T>; };

struct FieldInfo {
  std::string name;
  std::function<void(void*, const nlohmann::json&, LoadContext&)> load;
  std::function<void(void*, const void*)> copy;
  std::function<void(void*, const RemapContext&)> remap;
};

struct MessageInfo {
  std::string name;
  std::function<void(Component*, const MessageArg&)> call;
};

template <class T>
class Fields {
 public:
  Fields(std::vector<FieldInfo>& fields, std::vector<MessageInfo>* messages) : fields_(fields), messages_(messages) {}

  template <class M, class B>
  Fields& operator()(const char* name, M B::*member) {
    static_assert(std::is_base_of_v<B, T>);
    M T::*m = member;
    FieldInfo info;
    info.name = name;
    info.load = [m](void* obj, const nlohmann::json& j, LoadContext& ctx) {
      FieldTraits<M>::Load(static_cast<T*>(obj)->*m, j, ctx);
    };
    info.copy = [m](void* dst, const void* src) { static_cast<T*>(dst)->*m = static_cast<const T*>(src)->*m; };
    info.remap = [m](void* obj, const RemapContext& ctx) { FieldTraits<M>::Remap(static_cast<T*>(obj)->*m, ctx); };
    for (auto& f : fields_)
      if (f.name == info.name) {
        f = std::move(info);
        return *this;
      }
    fields_.push_back(std::move(info));
    return *this;
  }

  template <class B>
  Fields& Message(const char* name, void (B::*fn)()) {
    return AddMessage(name, [fn](Component* c, const MessageArg&) { (static_cast<T*>(c)->*fn)(); });
  }
  template <class B>
  Fields& Message(const char* name, void (B::*fn)(const std::string&)) {
    return AddMessage(name, [fn](Component* c, const MessageArg& a) {
      const std::string* s = std::get_if<std::string>(&a);
      (static_cast<T*>(c)->*fn)(s ? *s : std::string());
    });
  }
  template <class B>
  Fields& Message(const char* name, void (B::*fn)(int)) {
    return AddMessage(name, [fn](Component* c, const MessageArg& a) {
      int v = std::holds_alternative<int>(a) ? std::get<int>(a)
              : std::holds_alternative<float>(a) ? static_cast<int>(std::get<float>(a)) : 0;
      (static_cast<T*>(c)->*fn)(v);
    });
  }

 private:
  Fields& AddMessage(const char* name, std::function<void(Component*, const MessageArg&)> call) {
    if (!messages_) return *this;
    for (auto& m : *messages_)
      if (m.name == name) {
        m.call = std::move(call);  // a derived declaration replaces the base one
        return *this;
      }
    messages_->push_back({name, std::move(call)});
    return *this;
  }
  std::vector<FieldInfo>& fields_;
  std::vector<MessageInfo>* messages_;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MessageInfo> messages;

  const FieldInfo* FindField(const std::string& n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const MessageInfo* FindMessage(const std::string& n) const {
    for (auto& m : messages)
      if (m.name == n) return &m;
    return nullptr;
  }
};

template <class T>
TypeInfo MakeTypeInfo(const char* name) {
  TypeInfo info;
  info.name = name;
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  if constexpr (Describable<T>) {
    Fields<T> f(info.fields, &info.messages);
    T::template Describe<T>(f);
  }
  return info;
}

// Registry of component types by name, for scene files.
class TypeRegistry {
 public:
  static void Add(const TypeInfo& info);
  template <class T>
  static void Add() {
    Add(T::StaticType());
  }
  static const TypeInfo* Find(const std::string& name);
};

// --- field traits -------------------------------------------------------

namespace detail {
[[noreturn]] void FieldTypeError(LoadContext& ctx, const char* expected, const nlohmann::json& got);
}

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Load(T& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) detail::FieldTypeError(ctx, "a number", j);
    v = j.get<T>();
  }
  static void Remap(T&, const RemapContext&) {}
};

template <>
struct FieldTraits<bool> {
  static void Load(bool& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_boolean()) detail::FieldTypeError(ctx, "true or false", j);
    v = j.get<bool>();
  }
  static void Remap(bool&, const RemapContext&) {}
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Load(E& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number_integer()) detail::FieldTypeError(ctx, "an integer", j);
    v = static_cast<E>(j.get<int>());
  }
  static void Remap(E&, const RemapContext&) {}
};

template <>
struct FieldTraits<std::string> {
  static void Load(std::string& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) detail::FieldTypeError(ctx, "a string", j);
    v = j.get<std::string>();
  }
  static void Remap(std::string&, const RemapContext&) {}
};

template <>
struct FieldTraits<Vec2> {
  static void Load(Vec2& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
      detail::FieldTypeError(ctx, "[x, y]", j);
    v = {j[0].get<float>(), j[1].get<float>()};
  }
  static void Remap(Vec2&, const RemapContext&) {}
};

template <>
struct FieldTraits<Color> {
  // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  static void Load(Color& v, const nlohmann::json& j, LoadContext& ctx);
  static void Remap(Color&, const RemapContext&) {}
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static void Load(std::vector<E>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) detail::FieldTypeError(ctx, "an array", j);
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) FieldTraits<E>::Load(v[i], j[i], ctx);
  }
  static void Remap(std::vector<E>& v, const RemapContext& ctx) {
    for (auto& e : v) FieldTraits<E>::Remap(e, ctx);
  }
};

// References to objects or components: "Path/To/Object" (relative to the file's
// root object, or "/Root/Path" from the scene root), "Path/To/Object:TypeName"
// for a component, "@templates/name" for a template file's root, null for none.
template <class T>
struct FieldTraits<Ref<T>> {
  static void Load(Ref<T>& v, const nlohmann::json& j, LoadContext& ctx);
  static void Remap(Ref<T>& v, const RemapContext& ctx) {
    if (T* copy = ctx.Find(v.raw())) v.Reset(copy);
  }
};

// A plain group of fields declared with Describe.
template <class S>
struct FieldTraits<S, std::enable_if_t<Describable<S> && !std::is_base_of_v<Component, S>>> {
  static std::vector<FieldInfo>& Info() {
    static std::vector<FieldInfo> fields = [] {
      std::vector<FieldInfo> f;
      Fields<S> d(f, nullptr);
      S::template Describe<S>(d);
      return f;
    }();
    return fields;
  }
  static void Load(S& v, const nlohmann::json& j, LoadContext& ctx);
  static void Remap(S& v, const RemapContext& ctx) {
    for (auto& f : Info()) f.remap(&v, ctx);
  }
};

namespace detail {
void LoadGroup(void* obj, const std::vector<FieldInfo>& fields, const nlohmann::json& j, LoadContext& ctx);
GameObject* AsObject(GameObject* o);
}  // namespace detail

template <class S>
void FieldTraits<S, std::enable_if_t<Describable<S> && !std::is_base_of_v<Component, S>>>::Load(
    S& v, const nlohmann::json& j, LoadContext& ctx) {
  detail::LoadGroup(&v, Info(), j, ctx);
}

}  // namespace engine

#define ENGINE_COMPONENT(T)                                                          \
 public:                                                                             \
  static const ::engine::TypeInfo& StaticType() {                                    \
    static const ::engine::TypeInfo info = ::engine::MakeTypeInfo<T>(#T);            \
    return info;                                                                     \
  }                                                                                  \
  const ::engine::TypeInfo& type() const override { return StaticType(); }           \
                                                                                     \
 private:
