#pragma once
// Scene objects: a tree of named objects, each with a RectTransform and an
// ordered list of components. A parent owns its children.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/rect_transform.h"
#include "engine/object/ref.h"

namespace engine {

class Scene;

namespace detail {
// A distinct address per component type: the key of the per-object lookups.
template <class T>
const void* ComponentKey() {
  static const char key = 0;
  return &key;
}
}  // namespace detail

class GameObject {
 public:
  GameObject(Scene* scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Scene& scene() const { return *scene_; }
  RectTransform& transform() { return transform_; }
  const RectTransform& transform() const { return transform_; }
  const Lifetime& lifetime() const { return life_; }
  bool destroyPending() const { return destroyPending_; }

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* GetChild(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  std::size_t siblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsLastSibling();
  // Moves this object under a new parent (nullptr: the scene root), appended
  // last. With worldPositionStays the world position is kept.
  void SetParent(GameObject* newParent, bool worldPositionStays = false);
  // Moves every child to the scene root (they stay alive).
  void DetachChildren();
  GameObject& AddChild(std::string name);
  bool IsChildOf(const GameObject& ancestor) const;
  // "Name" or "A/B/C" below this object, inactive objects included.
  GameObject* Find(std::string_view path) const;
  // Path from the scene root ("Canvas/Round/Board").
  std::string Path() const;

  // Components.
  template <class T>
  T* AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* AddComponent(const TypeInfo& type);
  // Lookups by type are answered from a table the object keeps per type
  // asked for (built with one pass of casts the first time, dropped when a
  // component is added), so hot paths such as drawing, hit tests and contact
  // handlers pay no dynamic_cast.
  template <class T>
  T* GetComponent() const {
    const Lookup& l = Find(detail::ComponentKey<T>(), &Collect<T>);
    return l.count ? static_cast<T*>(lookupItems_[l.first].as) : nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    ForEachComponent<T>([&](T* t, Component&) { out.push_back(t); });
    return out;
  }
  // Calls fn(T*, Component&) for every component of type T, in order; no
  // allocation once the object has been asked for T. If fn adds a component
  // to this object, the walk stops there.
  template <class T, class Fn>
  void ForEachComponent(Fn&& fn) const {
    // By value and by index: fn may look up other types on this object,
    // which appends to the tables.
    const Lookup l = Find(detail::ComponentKey<T>(), &Collect<T>);
    const std::uint32_t generation = lookupGeneration_;
    for (std::uint32_t i = 0; i < l.count && generation == lookupGeneration_; ++i) {
      const LookupItem it = lookupItems_[l.first + i];
      fn(static_cast<T*>(it.as), *it.component);
    }
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  std::size_t componentCount() const { return components_.size(); }
  Component* GetComponentAt(std::size_t i) const { return i < components_.size() ? components_[i].get() : nullptr; }

  // Calls a declared message on every behaviour of this object that has it.
  // Returns whether any did.
  bool SendMessage(const std::string& message, const MessageArg& arg = {});

  // For builders of detached subtrees (Instantiate, the scene loader): no
  // lifecycle calls happen until the subtree is attached to the live tree.
  void AddComponentUnattached(std::unique_ptr<Component> c) {
    c->owner_ = this;
    components_.push_back(std::move(c));
    ForgetLookups();
  }
  void AdoptChildUnattached(std::unique_ptr<GameObject> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
  }

 private:
  friend class Scene;
  friend class Behaviour;
  void Attach(std::unique_ptr<Component> c);
  void RefreshActive();
  void EnableBehaviour(Behaviour& b);
  void DisableBehaviour(Behaviour& b);
  void PrepareDestroy();
  std::unique_ptr<GameObject> DetachFromParent();
  void Changed() const;  // the draw order or what is drawn may differ: the scene's draw list is rebuilt

  struct Lookup {
    const void* key;
    std::uint32_t first, count;
  };
  struct LookupItem {
    void* as;  // the component as the type asked for
    Component* component;
  };
  using Collector = void (*)(const std::vector<std::unique_ptr<Component>>&, std::vector<LookupItem>&);
  template <class T>
  static void Collect(const std::vector<std::unique_ptr<Component>>& components, std::vector<LookupItem>& out) {
    for (auto& c : components)
      if (T* t = dynamic_cast<T*>(c.get())) out.push_back({t, c.get()});
  }
  const Lookup& Find(const void* key, Collector collect) const;
  void ForgetLookups() {
    lookups_.clear();
    lookupItems_.clear();
    ++lookupGeneration_;
  }
  void AdoptChild(std::unique_ptr<GameObject> child, std::size_t index);

  Scene* scene_;
  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  bool isRoot_ = false;  // the scene's canvas root: always active
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  RectTransform transform_{this};
  Lifetime life_;
  mutable std::vector<Lookup> lookups_;
  mutable std::vector<LookupItem> lookupItems_;
  std::uint32_t lookupGeneration_ = 0;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isRoot_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto& ch : children_)
    if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_ && !isRoot_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (auto& ch : children_)
    for (T* t : ch->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

inline RectTransform& Component::transform() const { return owner_->transform(); }
inline const std::string& Component::name() const { return owner_->name(); }
inline const std::string& Component::tag() const { return owner_->tag(); }


template <class T>
void FieldTraits<Ref<T>>::Load(Ref<T>& v, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_null()) {
    v.Reset();
    return;
  }
  if (!j.is_string()) detail::FieldTypeError(ctx, "a reference path or null", j);
  std::string path = j.get<std::string>();
  Ref<T>* slot = &v;
  ctx.ResolveObject(path, [slot, path](GameObject* o, LoadContext& ctx) {
    if constexpr (std::is_same_v<T, GameObject>) {
      slot->Reset(o);
    } else {
      T* c = o->GetComponent<T>();
      if (!c) ctx.Fail("\"" + path + "\" has no component of the field's type");
      slot->Reset(c);
    }
  });
}

}  // namespace engine
