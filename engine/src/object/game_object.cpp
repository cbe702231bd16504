/*
 * Keeps the object tree and decides when behaviours wake, turn on, turn off and end. An object
 * owns its components and children; changes to the tree or the active flag lead to RefreshActive,
 * which compares the wanted state with activeInHierarchy_ and passes a difference on to components
 * and then children. Awake runs before the first OnEnable, and PrepareDestroy must run before an
 * object is freed if OnDisable and OnDestroy are to be called, as the destructor calls neither.
 * Hooks may change the tree, so state is read again after them.
 */
#include "engine/object/game_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() {
  // Children first, then components in reverse order of addition.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

// Each key's result is a run inside the shared lookupItems_: with 3 items stored, a collect that
// adds 2 is remembered as first 3, count 2. An empty result is remembered as well. Attach calls
// ForgetLookups because a new component can change the answers.
const GameObject::Lookup& GameObject::Find(const void* key, Collector collect) const {
  for (const Lookup& l : lookups_)
    if (l.key == key) return l;
  const auto first = static_cast<std::uint32_t>(lookupItems_.size());
  collect(components_, lookupItems_);
  lookups_.push_back({key, first, static_cast<std::uint32_t>(lookupItems_.size()) - first});
  return lookups_.back();
}

void GameObject::Changed() const {
  if (scene_) scene_->InvalidateDrawList();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::RefreshActive() {
  // An object without a parent counts as inactive unless it is the root, which is how a tree can
  // be built without waking anything.
  bool should = isRoot_ || (activeSelf_ && parent_ && parent_->activeInHierarchy_);
  if (should == activeInHierarchy_) return;
  activeInHierarchy_ = should;
  Changed();
  // Components of this object first, then the children, each re-checked, so a
  // hook that changes the tree leaves it consistent.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // A hook switched the object back; the nested RefreshActive has already handled components and
    // children, so this pass must not go on with the old state.
    if (activeInHierarchy_ != should) return;
    Behaviour* b = components_[i]->AsBehaviour();
    if (!b) continue;
    if (should) {
      if (!b->awoken_) {
        b->awoken_ = true;
        b->Awake();
      }
      // Both flags are read after Awake, which may have deactivated the object or disabled the
      // behaviour.
      if (activeInHierarchy_ && b->enabled_) EnableBehaviour(*b);
    } else {
      DisableBehaviour(*b);
    }
  }
  // Hooks can destroy or move siblings during the loop, so it walks a list of references and skips
  // a child that is gone or now has another parent.
  std::vector<Ref<GameObject>> kids;
  kids.reserve(children_.size());
  for (auto& c : children_) kids.emplace_back(c.get());
  for (auto& k : kids)
    if (GameObject* c = k.get(); c && c->parent_ == this) c->RefreshActive();
}

void GameObject::EnableBehaviour(Behaviour& b) {
  if (b.live_) return;
  // Set before the hook, so a nested enable returns at once and OnEnable is not run twice in a
  // row.
  b.live_ = true;
  if (Runtime* rt = scene_->runtime()) rt->OnBehaviourEnabled(b);
  b.OnEnable();
}

void GameObject::DisableBehaviour(Behaviour& b) {
  if (!b.live_) return;
  b.live_ = false;
  if (Runtime* rt = scene_->runtime()) rt->OnBehaviourDisabled(b);
  // Coroutines end before OnDisable, and as live_ is already false the hook cannot start new ones.
  // Delayed calls are left pending; PrepareDestroy cancels them.
  b.StopAllCoroutines();
  b.OnDisable();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  ForgetLookups();
  Changed();
  // In an inactive object the behaviour stays asleep until RefreshActive wakes it.
  if (activeInHierarchy_) {
    if (Behaviour* b = raw->AsBehaviour()) {
      b->awoken_ = true;
      b->Awake();
      if (activeInHierarchy_ && b->enabled_) EnableBehaviour(*b);
    }
  }
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  auto c = type.create();
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

std::size_t GameObject::siblingIndex() const {
  if (!parent_) return 0;
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return i;
  return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  std::size_t from = siblingIndex();
  // The index is the place after the move: in A B C D, moving A to 2 erases it (B C D) and inserts
  // at 2, giving B C A D. Larger values mean last; the parent holds at least this object, so
  // size() - 1 cannot wrap.
  index = std::min(index, v.size() - 1);
  if (from == index) return;
  auto self = std::move(v[from]);
  v.erase(v.begin() + static_cast<long>(from));
  v.insert(v.begin() + static_cast<long>(index), std::move(self));
  Changed();
}

void GameObject::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->children_.size() - 1);
}

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
  if (!parent_) return nullptr;
  auto& v = parent_->children_;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->get() == this) {
      auto self = std::move(*it);
      v.erase(it);
      // Ownership goes to the caller. activeInHierarchy_ keeps its value until AdoptChild checks
      // it under the new parent, so a move between two active parents runs no enable or disable
      // hooks.
      parent_ = nullptr;
      Changed();
      return self;
    }
  }
  return nullptr;
}

void GameObject::AdoptChild(std::unique_ptr<GameObject> child, std::size_t index) {
  child->parent_ = this;
  index = std::min(index, children_.size());
  GameObject* raw = child.get();
  children_.insert(children_.begin() + static_cast<long>(index), std::move(child));
  Changed();
  raw->RefreshActive();
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (isRoot_) return;
  if (!newParent) newParent = &scene_->root();
  if (newParent == this || newParent->IsChildOf(*this)) {
    Log::Error("SetParent: " + name_ + " cannot become a child of its own subtree");
    return;
  }
  // Read while still attached, since the world values depend on the old parent chain.
  Vec2 world = transform_.position();
  float rotation = transform_.worldRotation();
  auto self = DetachFromParent();
  if (!self) return;
  if (worldPositionStays) {
    float parentRotation = newParent->transform().worldRotation();
    // World rotation 90 under a parent turned by 30 gives a local 60. The position waits until
    // after AdoptChild because SetPosition converts through the new parent.
    transform_.localRotation = rotation - parentRotation;
  }
  newParent->AdoptChild(std::move(self), newParent->children_.size());
  if (worldPositionStays) transform_.SetPosition(world);
}

void GameObject::DetachChildren() {
  std::vector<Ref<GameObject>> kids;
  for (auto& c : children_) kids.emplace_back(c.get());
  for (auto& k : kids)
    if (GameObject* c = k.get()) c->SetParent(nullptr, true);
}

GameObject& GameObject::AddChild(std::string name) { return scene_->CreateObject(std::move(name), this); }

bool GameObject::IsChildOf(const GameObject& ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

// Walks down one name per segment, skipping empty ones, so "a//b" equals "a/b". The first child
// with the name is taken and its siblings are not tried later. A path with no names gives null,
// not this object.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (seg.empty()) continue;
    const GameObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == seg) {
        next = c.get();
        break;
      }
    cur = next;
  }
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

std::string GameObject::Path() const {
  if (isRoot_ || !parent_) return "";
  std::string up = parent_->Path();
  return up.empty() ? name_ : up + "/" + name_;
}

// Reaches behaviours on this object only, whether or not they are enabled, and returns true if at
// least one has the message.
bool GameObject::SendMessage(const std::string& message, const MessageArg& arg) {
  bool any = false;
  Ref<GameObject> self(this);
  for (std::size_t i = 0; i < components_.size() && self; ++i) {
    Component* c = components_[i].get();
    if (!c->AsBehaviour()) continue;
    if (const MessageInfo* m = c->type().FindMessage(message)) {
      any = true;
      m->call(c, arg);
    }
  }
  return any;
}

void GameObject::PrepareDestroy() {
  // Hide the subtree (OnDisable), then OnDestroy for everything that woke.
  if (activeInHierarchy_ && !isRoot_) {
    // Written directly so that RefreshActive sees the change and turns off the whole subtree while
    // it is still attached.
    activeSelf_ = false;
    RefreshActive();
  }
  for (auto& c : children_) c->PrepareDestroy();
  for (auto& c : components_)
    if (Behaviour* b = c->AsBehaviour()) {
      b->StopAllCoroutines();
      b->CancelInvoke();
      if (b->awoken_) {
        // Cleared first, so a second pass over the object does not repeat OnDestroy.
        b->awoken_ = false;
        b->OnDestroy();
      }
    }
}

}  // namespace engine
