/*
 * Owns the live tree and a separate, inactive template tree, and creates, copies, finds and
 * destroys objects in them. New objects and copies are built detached and enter through
 * AdoptChild, which wakes them if the parent is active. Destroy only queues; ProcessDestroyQueue
 * later runs DestroyImmediate, which gives the notices before it detaches and frees. The draw list
 * is cached and rebuilt on request after it has been invalidated.
 */
#include "engine/object/scene.h"

#include <functional>

#include "engine/core/log.h"
#include "engine/scene/scene_loader.h"

namespace engine {

Scene::Scene(Runtime* runtime) : runtime_(runtime) {
  root_ = std::make_unique<GameObject>(this, "Canvas");
  root_->isRoot_ = true;
  root_->activeInHierarchy_ = true;
  auto& rt = root_->transform();
  // With all three at zero the root's rectangle starts at the origin and its size is exactly
  // sizeDelta.
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
  templates_ = std::make_unique<GameObject>(this, "Templates");
  // It has no parent and is not the root, so objects placed below it stay inactive and their
  // behaviours do not wake.
  templates_->activeSelf_ = false;
  auto& tt = templates_->transform();
  tt.anchorMin = tt.anchorMax = tt.pivot = {0, 0};
  tt.sizeDelta = {kDesignWidth, kDesignHeight};
  SetScreenSize(screen_);
}

Scene::~Scene() {
  // Tear the live tree down with the usual notices, then the templates.
  while (root_->childCount() > 0) DestroyImmediate(root_->GetChild(root_->childCount() - 1));
  templates_.reset();
  root_.reset();
}

void Scene::SetScreenSize(Vec2 pixels) {
  screen_ = pixels;
  float s = canvasScale();
  auto& rt = root_->transform();
  rt.localScale = {s, s};
  // The design width is fixed and the height follows the screen: 1200 pixels at scale 2 give 600
  // units. A scale of zero would divide by zero, so the design height is used.
  rt.sizeDelta = {kDesignWidth, s > 0 ? pixels.y / s : kDesignHeight};
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = obj.get();
  GameObject* p = parent ? parent : root_.get();
  p->AdoptChild(std::move(obj), p->childCount());
  return *raw;
}

namespace {

// Copies a subtree without attaching it to the scene. Copied fields may still refer to the
// originals; ctx.map pairs each original with its copy and comps lists the components whose fields
// Instantiate must remap.
std::unique_ptr<GameObject> CloneTree(Scene& scene, const GameObject& src, RemapContext& ctx,
                                      std::vector<std::pair<const Component*, Component*>>& comps) {
  auto copy = std::make_unique<GameObject>(&scene, src.name());
  copy->SetTag(src.tag());
  if (!src.activeSelf()) copy->SetActive(false);
  copy->transform().CopyFrom(src.transform());
  ctx.map[&src] = copy.get();
  for (std::size_t i = 0; i < src.componentCount(); ++i) {
    const Component* c = src.GetComponentAt(i);
    const TypeInfo& t = c->type();
    if (!t.create) {
      Log::Error("Instantiate: component " + t.name + " of " + src.name() + " cannot be copied");
      continue;
    }
    auto dup = t.create();
    // Copy before attaching: the object is not in the tree, so nothing wakes.
    for (const FieldInfo& f : t.fields) f.copy(dup.get(), c);
    Component* raw = dup.get();
    ctx.map[c] = raw;
    comps.emplace_back(c, raw);
    copy->AddComponentUnattached(std::move(dup));
  }
  for (std::size_t i = 0; i < src.childCount(); ++i) {
    auto child = CloneTree(scene, *src.GetChild(i), ctx, comps);
    copy->AdoptChildUnattached(std::move(child));
  }
  return copy;
}

}  // namespace

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
  RemapContext ctx;
  std::vector<std::pair<const Component*, Component*>> comps;
  auto copy = CloneTree(*this, original, ctx, comps);
  // A second pass, because a field may refer to an object that is cloned later in the walk. It has
  // to finish before AdoptChild, where Awake and OnEnable can already read the fields.
  for (auto& [orig, dup] : comps)
    for (const FieldInfo& f : orig->type().fields) f.remap(dup, ctx);
  GameObject* raw = copy.get();
  GameObject* p = parent ? parent : root_.get();
  p->AdoptChild(std::move(copy), p->childCount());
  return *raw;
}

void Scene::Destroy(GameObject* object) {
  if (!object || object == root_.get() || object == templates_.get() || object->destroyPending_) return;
  // Keeps a repeated Destroy from queueing the object twice; it stays in the tree until the queue
  // is processed.
  object->destroyPending_ = true;
  destroyQueue_.emplace_back(object);
}

void Scene::DestroyImmediate(GameObject* object) {
  if (!object || object == root_.get() || object == templates_.get()) return;
  Ref<GameObject> ref(object);
  object->PrepareDestroy();
  // The hooks in PrepareDestroy may have destroyed the object already, so it is looked up again
  // through the reference.
  if (GameObject* o = ref.get()) {
    auto owned = o->DetachFromParent();
    owned.reset();
  }
}

void Scene::ProcessDestroyQueue() {
  while (!destroyQueue_.empty()) {
    // Hooks may call Destroy during the loop. Taking the batch out keeps the iteration valid, and
    // the outer loop handles the additions in the same call. Entries freed along with a parent
    // come back null.
    auto batch = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : batch)
      if (GameObject* o = r.get()) DestroyImmediate(o);
  }
}

const std::vector<DrawItem>& Scene::drawList() {
  if (!drawListValid_) {
    BuildDrawList(*this, drawList_);
    drawListValid_ = true;
    ++drawListBuilds_;
  }
  return drawList_;
}

GameObject* Scene::FindActive(std::string_view nameOrPath) const {
  // A path is followed from the root and only its first match is tested for being active. A plain
  // name is searched depth first, an object before its children, and inactive subtrees are
  // skipped.
  if (nameOrPath.find('/') != std::string_view::npos) {
    GameObject* o = root_->Find(nameOrPath);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  std::function<GameObject*(GameObject&)> walk = [&](GameObject& o) -> GameObject* {
    for (std::size_t i = 0; i < o.childCount(); ++i) {
      GameObject* c = o.GetChild(i);
      if (!c->activeInHierarchy()) continue;
      if (c->name() == nameOrPath) return c;
      if (GameObject* hit = walk(*c)) return hit;
    }
    return nullptr;
  };
  return walk(*root_);
}

GameObject* Scene::LoadTemplate(const std::string& assetPath) {
  // A SceneLoadError becomes a log entry and null; other exceptions pass through to the caller.
  try {
    return &SceneLoader::LoadTemplate(*this, assetPath);
  } catch (const SceneLoadError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

GameObject* Scene::FindTemplate(const std::string& assetPath) const {
  auto it = templateFiles_.find(assetPath);
  // Null also when the template was loaded once but its object has since been destroyed.
  return it == templateFiles_.end() ? nullptr : it->second.get();
}

void Scene::RememberTemplate(const std::string& assetPath, GameObject* root) { templateFiles_[assetPath] = Ref<GameObject>(root); }

namespace Helper {
void Objects::Clear(GameObject& container) {
  // Listed first, as SetParent below removes entries from the container's own child list.
  std::vector<Ref<GameObject>> kids;
  for (std::size_t i = 0; i < container.childCount(); ++i) kids.emplace_back(container.GetChild(i));
  for (auto& k : kids)
    if (GameObject* c = k.get()) {
      // Destruction is deferred, so the child is also moved to the scene root; the container is
      // empty at once and can be refilled in the same frame.
      container.scene().Destroy(c);
      c->SetParent(nullptr, true);
    }
}
}  // namespace Helper

}  // namespace engine
