#include "engine/physics/physics.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/object/game_object.h"
#include "engine/object/scene.h"
#include "engine/physics/collider.h"
#include "engine/runtime.h"

namespace engine {

namespace {

enum class EventKind : std::uint8_t { Exit, Enter, Stay };

// An event of the step being sent.
struct Event {
  ContactPair pair;
  EventKind kind;
  bool done;          // being sent or sent, or taken over by a removal
  std::uint8_t told;  // enter: sides already told (1: a, 2: b)
};

// An exit owed because a collider left. Both sides are held by weak
// reference: the exits' handlers may destroy either.
struct Ending {
  ContactPair pair;
  Ref<Collider2D> a, b;
  std::uint8_t tell;  // sides to tell (1: a, 2: b): only those that heard the enter
  bool done;
};

// A collider's shape for the running step, in world space.
struct StepShape {
  bool valid = false;
  bool circle = false;
  b2CircleShape disc;
  b2PolygonShape poly;
  StepShape() {  // Box2D leaves the polygon's arrays unset; copies read them
    for (b2Vec2& v : poly.m_vertices) v.SetZero();
    for (b2Vec2& n : poly.m_normals) n.SetZero();
  }
  const b2Shape* shape() const { return circle ? static_cast<const b2Shape*>(&disc) : &poly; }
};

constexpr float kInf = std::numeric_limits<float>::infinity();

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// An inverted box: the bounding-box test rejects it against anything, so the
// pair loops need no separate check for empty shapes.
b2AABB EmptyBounds() {
  b2AABB b;
  b.lowerBound.Set(kInf, kInf);
  b.upperBound.Set(-kInf, -kInf);
  return b;
}

bool BoundsOverlap(const b2AABB& p, const b2AABB& q) {
  return !(p.lowerBound.x > q.upperBound.x || q.lowerBound.x > p.upperBound.x || p.lowerBound.y > q.upperBound.y ||
           q.lowerBound.y > p.upperBound.y);
}

// Fills the polygon straight from the four transformed corners (a
// parallelogram: rotation, scale per axis and skew from the parents all keep
// it one), wound counterclockwise as Box2D expects even when the transform
// mirrors. No hull computation, and exact for any orientation.
bool SetParallelogram(const std::array<Vec2, 4>& k, b2PolygonShape& poly, b2AABB& bounds) {
  for (const Vec2& p : k)
    if (!Finite(p)) return false;
  const Vec2 e0 = k[1] - k[0], e1 = k[3] - k[0];
  const float cross = e0.x * e1.y - e0.y * e1.x;
  if (!(std::fabs(cross) > 1e-6f)) return false;  // flattened by a zero scale
  static constexpr int kCounterclockwise[4] = {0, 1, 2, 3};
  static constexpr int kClockwise[4] = {0, 3, 2, 1};
  const int* order = cross > 0 ? kCounterclockwise : kClockwise;
  poly.m_count = 4;
  b2Vec2 sum(0, 0);
  bounds.lowerBound.Set(kInf, kInf);
  bounds.upperBound.Set(-kInf, -kInf);
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = k[order[i]];
    poly.m_vertices[i].Set(p.x, p.y);
    sum += poly.m_vertices[i];
    bounds.lowerBound = b2Min(bounds.lowerBound, poly.m_vertices[i]);
    bounds.upperBound = b2Max(bounds.upperBound, poly.m_vertices[i]);
  }
  for (int i = 0; i < 4; ++i) {
    b2Vec2 n = b2Cross(poly.m_vertices[(i + 1) % 4] - poly.m_vertices[i], 1.0f);
    n.Normalize();
    poly.m_normals[i] = n;
  }
  poly.m_centroid = 0.25f * sum;
  return true;
}

void BuildShape(const WorldShape2D& w, StepShape& s, b2AABB& bounds) {
  s.valid = false;
  bounds = EmptyBounds();
  if (w.kind == WorldShape2D::Kind::Circle) {
    if (!(w.radius > 0) || !std::isfinite(w.radius) || !Finite(w.center)) return;
    s.circle = true;
    s.disc.m_p.Set(w.center.x, w.center.y);
    s.disc.m_radius = w.radius;
    bounds.lowerBound.Set(w.center.x - w.radius, w.center.y - w.radius);
    bounds.upperBound.Set(w.center.x + w.radius, w.center.y + w.radius);
    s.valid = true;
  } else if (w.kind == WorldShape2D::Kind::Box) {
    s.circle = false;
    s.valid = SetParallelogram(w.corners, s.poly, bounds);
    if (!s.valid) bounds = EmptyBounds();
  }
}

// The box BuildShape gives a valid shape, read straight from the world shape
// (empty for none), for rejecting far pairs before building anything.
b2AABB ShapeBounds(const WorldShape2D& w) {
  b2AABB b = EmptyBounds();
  if (w.kind == WorldShape2D::Kind::Circle) {
    b.lowerBound.Set(w.center.x - w.radius, w.center.y - w.radius);
    b.upperBound.Set(w.center.x + w.radius, w.center.y + w.radius);
  } else if (w.kind == WorldShape2D::Kind::Box) {
    for (const Vec2& p : w.corners) {
      b.lowerBound = b2Min(b.lowerBound, b2Vec2(p.x, p.y));
      b.upperBound = b2Max(b.upperBound, b2Vec2(p.x, p.y));
    }
  }
  return b;
}

bool Touch(const StepShape& p, const StepShape& q) {
  static const b2Transform kIdentity(b2Vec2(0, 0), b2Rot(0));
  return b2TestOverlap(p.shape(), 0, q.shape(), 0, kIdentity, kIdentity);
}

bool Involves(const ContactPair& p, std::uint64_t id) { return p.a == id || p.b == id; }

// Tells the behaviours of `self`'s object, in component order, of a contact
// with `other`. Each call re-checks that both sides are alive and, for enter
// and stay, that the contact still holds (`holds`), since any handler may
// hide or destroy either object.
template <class Holds>
void Tell(Collider2D& self, Collider2D& other, EventKind kind, const Holds& holds) {
  Ref<GameObject> object(&self.gameObject());
  Ref<Collider2D> otherRef(&other);
  for (std::size_t i = 0;; ++i) {
    GameObject* o = object.get();
    if (!o || !otherRef || i >= o->componentCount()) return;
    Behaviour* b = o->GetComponentAt(i)->AsBehaviour();
    if (!b || !b->enabled()) continue;
    if (!holds()) return;
    try {
      switch (kind) {
        case EventKind::Enter: b->OnTriggerEnter2D(other); break;
        case EventKind::Stay: b->OnTriggerStay2D(other); break;
        case EventKind::Exit: b->OnTriggerExit2D(other); break;
      }
    } catch (const std::exception& e) {
      Log::Exception(std::string("Uncaught exception in ") + b->type().name + " contact handler: " + e.what());
    }
  }
}

}  // namespace

struct Physics2D::Impl {
  struct Entry {
    std::uint64_t id;
    Collider2D* collider;
    WorldShape2D stepped{};  // the world shape the last step saw
    bool known = false;      // `stepped` holds a shape
    bool changed = true;     // the shape differs from the step before
    StepShape shape;         // built from the latest shape read
    b2AABB bounds = EmptyBounds();
  };

  std::uint64_t nextId = 1;
  std::vector<Entry> registry;  // sorted by id
  std::vector<ContactPair> contacts, scratch;  // scratch: the other set of the step's comparison
  std::vector<ContactPair> tested, kept;       // this step's pairs of changed colliders, and the lasting ones
  std::vector<Event> events;     // of the step being sent
  std::vector<Ending> endings;   // of the removals in progress
  int removing = 0;              // depth of nested removals
  bool sending = false;
  BroadPhase mode = BroadPhase::Auto;

  // Step buffers, kept across steps.
  b2DynamicTree tree;
  std::vector<std::uint32_t> candidates;
  std::vector<std::uint32_t> slotOfProxy;  // proxy id → index in the registry, this step
  std::vector<std::uint32_t> slotOfId;     // collider id → index in the registry, this step

  std::vector<Entry>::iterator Lower(std::uint64_t id) {
    return std::lower_bound(registry.begin(), registry.end(), id, [](const Entry& e, std::uint64_t v) { return e.id < v; });
  }
  Collider2D* Find(std::uint64_t id) {
    auto it = Lower(id);
    return it != registry.end() && it->id == id ? it->collider : nullptr;
  }
  bool Holds(const ContactPair& p) const { return std::binary_search(contacts.begin(), contacts.end(), p); }

  // Called by the tree for each proxy whose fat box meets the queried one.
  bool QueryCallback(std::int32_t proxy) {
    candidates.push_back(slotOfProxy[static_cast<std::size_t>(proxy)]);
    return true;
  }

  // Files an entry's proxy under its current bounds.
  void FileProxy(std::size_t i) {
    Entry& e = registry[i];
    Collider2D* c = e.collider;
    if (!e.shape.valid) {
      if (c->proxy_ >= 0) tree.DestroyProxy(c->proxy_);
      c->proxy_ = -1;
      return;
    }
    if (c->proxy_ < 0)
      c->proxy_ = tree.CreateProxy(e.bounds, c);
    else
      tree.MoveProxy(c->proxy_, e.bounds, b2Vec2(0, 0));
  }

  // Reads every collider's world shape. With `forStep`, marks what changed
  // since the last step and keeps the tree filed; otherwise (a look that
  // sends nothing) only rebuilds the shapes, and a collider whose shape is
  // no longer the one the last step saw is tested again by the next step
  // even if it is back where that step saw it.
  void Gather(bool forStep) {
    for (std::size_t i = 0; i < registry.size(); ++i) {
      Entry& e = registry[i];
      const WorldShape2D w = e.collider->WorldShape();
      if (!forStep) {
        if (!(w == e.stepped)) e.known = false;
        BuildShape(w, e.shape, e.bounds);
        continue;
      }
      e.changed = !e.known || !(w == e.stepped);
      if (!e.changed) continue;
      e.stepped = w;
      e.known = true;
      BuildShape(w, e.shape, e.bounds);
    }
  }

  void Confirm(std::size_t i, std::size_t j, std::vector<ContactPair>& out) const {
    const Entry& p = registry[i];
    const Entry& q = registry[j];
    if (BoundsOverlap(p.bounds, q.bounds) && Touch(p.shape, q.shape))
      out.push_back(p.id < q.id ? ContactPair{p.id, q.id} : ContactPair{q.id, p.id});
  }

  // Registry order is id order and j > i, so pairs come out sorted.
  void AllPairs(std::vector<ContactPair>& out) const {
    const std::size_t n = registry.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!registry[i].shape.valid) continue;
      for (std::size_t j = i + 1; j < n; ++j) Confirm(i, j, out);
    }
  }

  BroadPhase Resolve(BroadPhase m) const {
    if (m != BroadPhase::Auto) return m;
    return registry.size() > kTreeThreshold ? BroadPhase::Tree : BroadPhase::AllPairs;
  }

  // slotOfId for this step's registry (pairs give ids, the registry slots).
  void IndexIds() {
    if (slotOfId.size() < nextId) slotOfId.resize(nextId + nextId / 2);
    for (std::size_t i = 0; i < registry.size(); ++i) slotOfId[registry[i].id] = static_cast<std::uint32_t>(i);
  }
  // Whether a lasting contact is told to either side (slotOfId current).
  bool HeardStaying(const ContactPair& p) const {
    return registry[slotOfId[p.a]].collider->stayEvents || registry[slotOfId[p.b]].collider->stayEvents;
  }

  void IndexProxies() {
    for (std::size_t i = 0; i < registry.size(); ++i) {
      const std::int32_t proxy = registry[i].collider->proxy_;
      if (proxy < 0) continue;
      const auto k = static_cast<std::size_t>(proxy);
      if (slotOfProxy.size() <= k) slotOfProxy.resize(std::max(k + 1, 2 * slotOfProxy.size()));
      slotOfProxy[k] = static_cast<std::uint32_t>(i);
    }
  }

  // Every pair, through the tree (the proxies filed first).
  void TreePairs(std::vector<ContactPair>& out) {
    for (std::size_t i = 0; i < registry.size(); ++i) FileProxy(i);
    IndexProxies();
    for (std::size_t i = 0; i < registry.size(); ++i) {
      if (!registry[i].shape.valid) continue;
      candidates.clear();
      tree.Query(this, registry[i].bounds);
      std::sort(candidates.begin(), candidates.end());
      for (std::uint32_t j : candidates)
        if (j > i) Confirm(i, j, out);
    }
  }

  // The step's pairs from the last step's: those of two unchanged colliders
  // last; each changed collider is tested again against the tree.
  void IncrementalPairs(std::vector<ContactPair>& out) {
    const std::size_t n = registry.size();
    for (std::size_t i = 0; i < n; ++i)
      if (registry[i].changed) FileProxy(i);
    IndexProxies();
    auto unchanged = [&](std::uint64_t id) { return !registry[slotOfId[id]].changed; };
    out.clear();
    if (out.capacity() < contacts.size()) out.reserve(2 * contacts.size());
    for (const ContactPair& p : contacts)
      if (unchanged(p.a) && unchanged(p.b)) out.push_back(p);
    tested.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const Entry& e = registry[i];
      if (!e.changed || !e.shape.valid) continue;
      candidates.clear();
      tree.Query(this, e.bounds);
      for (std::uint32_t j : candidates) {
        if (j == i || (registry[j].changed && j < i)) continue;  // a pair of two changed ones once
        Confirm(i, j, tested);
      }
    }
    std::sort(tested.begin(), tested.end());
    // The kept pairs and the tested ones never share a pair: merge them.
    kept.swap(out);
    out.clear();
    if (out.capacity() < kept.size() + tested.size()) out.reserve(2 * (kept.size() + tested.size()));
    std::merge(kept.begin(), kept.end(), tested.begin(), tested.end(), std::back_inserter(out));
  }

  // Drops a collider from the registry, the tree, the contacts and the
  // events still to send.
  void Drop(Collider2D* c) {
    auto it = Lower(c->id_);
    if (it != registry.end() && it->collider == c) registry.erase(it);
    if (c->proxy_ >= 0) tree.DestroyProxy(c->proxy_);
    c->proxy_ = -1;
    c->world_ = nullptr;
    std::erase_if(contacts, [id = c->id_](const ContactPair& p) { return Involves(p, id); });
    for (Event& e : events)
      if (Involves(e.pair, c->id_)) e.done = true;
  }
};

bool ShapesOverlap(const WorldShape2D& a, const WorldShape2D& b) {
  // Far apart: no shape needs building (a valid shape's box is the same).
  if (!BoundsOverlap(ShapeBounds(a), ShapeBounds(b))) return false;
  StepShape p, q;
  b2AABB pb, qb;
  BuildShape(a, p, pb);
  BuildShape(b, q, qb);
  return p.valid && q.valid && BoundsOverlap(pb, qb) && Touch(p, q);
}

Physics2D::Physics2D() : impl_(std::make_unique<Impl>()) {}

Physics2D::~Physics2D() {
  for (auto& e : impl_->registry) {
    e.collider->world_ = nullptr;
    e.collider->proxy_ = -1;
  }
}

std::size_t Physics2D::ColliderCount() const { return impl_->registry.size(); }
std::size_t Physics2D::ContactCount() const { return impl_->contacts.size(); }
const std::vector<ContactPair>& Physics2D::contacts() const { return impl_->contacts; }
void Physics2D::SetBroadPhase(BroadPhase mode) { impl_->mode = mode; }
Physics2D::BroadPhase Physics2D::broadPhase() const { return impl_->mode; }

void Physics2D::Add(Collider2D* c) {
  if (!c || c->world_ == this) return;
  if (c->world_) c->world_->Forget(c);
  auto& im = *impl_;
  if (c->id_ == 0) c->id_ = im.nextId++;
  Impl::Entry entry;
  entry.id = c->id_;
  entry.collider = c;
  im.registry.insert(im.Lower(c->id_), entry);
  c->world_ = this;
  c->proxy_ = -1;
}

void Physics2D::Forget(Collider2D* c) {
  if (c && c->world_ == this) impl_->Drop(c);
}

void Physics2D::Remove(Collider2D* c) {
  if (!c || c->world_ != this) return;
  auto& im = *impl_;
  const std::uint64_t id = c->id_;
  ++im.removing;
  const std::size_t first = im.endings.size();
  // Its contacts end now. A contact whose enter this step has not reached a
  // side yet ends without telling that side.
  for (const ContactPair& p : im.contacts) {
    if (!Involves(p, id)) continue;
    std::uint8_t tell = 3;
    for (Event& e : im.events)
      if (e.pair == p && e.kind != EventKind::Exit) {
        if (e.kind == EventKind::Enter) tell = e.told;
        e.done = true;
      }
    if (tell) im.endings.push_back(Ending{p, im.Find(p.a), im.Find(p.b), tell, false});
  }
  // So do the exits of this step not sent yet: sent now, while it is here.
  for (Event& e : im.events)
    if (!e.done && e.kind == EventKind::Exit && Involves(e.pair, id)) {
      e.done = true;
      im.endings.push_back(Ending{e.pair, im.Find(e.pair.a), im.Find(e.pair.b), 3, false});
    }
  std::sort(im.endings.begin() + static_cast<std::ptrdiff_t>(first), im.endings.end(),
            [](const Ending& x, const Ending& y) { return x.pair < y.pair; });
  im.Drop(c);
  // Send every owed exit of this collider, including those of a removal in
  // progress further up (its handler hid or destroyed this one).
  auto always = [] { return true; };
  for (std::size_t k = 0; k < im.endings.size(); ++k) {
    if (im.endings[k].done || !Involves(im.endings[k].pair, id)) continue;
    im.endings[k].done = true;
    const Ref<Collider2D> a = im.endings[k].a, b = im.endings[k].b;
    const std::uint8_t tell = im.endings[k].tell;
    if ((tell & 1) && a && b) Tell(*a, *b, EventKind::Exit, always);
    if ((tell & 2) && a && b) Tell(*b, *a, EventKind::Exit, always);
  }
  if (--im.removing == 0) im.endings.clear();
}

void Physics2D::FindOverlaps(BroadPhase mode, std::vector<ContactPair>& out) {
  auto& im = *impl_;
  out.clear();
  im.Gather(false);
  if (im.Resolve(mode) == BroadPhase::Tree)
    im.TreePairs(out);
  else
    im.AllPairs(out);
}

void Physics2D::Step() {
  auto& im = *impl_;
  if (im.sending) {
    Log::Error("Physics2D::Step called from a contact handler; ignored");
    return;
  }
  im.Gather(true);
  im.IndexIds();
  im.scratch.clear();
  if (im.Resolve(im.mode) == BroadPhase::Tree) {
    im.IncrementalPairs(im.scratch);
  } else {
    // Every pair tested (the reference); the tree is kept filed for a later
    // incremental step.
    for (std::size_t i = 0; i < im.registry.size(); ++i)
      if (im.registry[i].changed) im.FileProxy(i);
    im.AllPairs(im.scratch);
  }
  std::swap(im.contacts, im.scratch);
  const auto& now = im.contacts;
  const auto& before = im.scratch;

  // Exit for pairs that ended, enter for new ones, stay for lasting ones.
  im.events.clear();
  const std::size_t most = before.size() + now.size();
  if (im.events.capacity() < most) im.events.reserve(most + most / 2);
  auto add = [&im](const std::vector<ContactPair>& from, const std::vector<ContactPair>& against, EventKind kind,
                   bool wantShared) {
    std::size_t j = 0;
    for (const ContactPair& p : from) {
      while (j < against.size() && against[j] < p) ++j;
      const bool shared = j < against.size() && against[j] == p;
      if (shared != wantShared) continue;
      if (kind == EventKind::Stay && !im.HeardStaying(p)) continue;  // nobody hears it
      im.events.push_back(Event{p, kind, false, 0});
    }
  };
  add(before, now, EventKind::Exit, false);
  add(now, before, EventKind::Enter, false);
  add(now, before, EventKind::Stay, true);


  im.sending = true;
  auto always = [] { return true; };
  for (std::size_t i = 0; i < im.events.size(); ++i) {
    if (im.events[i].done) continue;
    im.events[i].done = true;
    const ContactPair pair = im.events[i].pair;
    const EventKind kind = im.events[i].kind;
    Collider2D* a = im.Find(pair.a);
    Collider2D* b = im.Find(pair.b);
    if (!a || !b) continue;
    Ref<Collider2D> ra(a), rb(b);
    if (kind == EventKind::Exit) {
      Tell(*a, *b, kind, always);
      if (ra && rb) Tell(*b, *a, kind, always);
    } else {
      auto holds = [&im, pair] { return im.Holds(pair); };
      const bool stay = kind == EventKind::Stay;
      const bool tellB = !stay || b->stayEvents;
      im.events[i].told |= 1;
      if (!stay || a->stayEvents) Tell(*a, *b, kind, holds);
      im.events[i].told |= 2;
      if (tellB && ra && rb) Tell(*b, *a, kind, holds);
    }
  }
  im.events.clear();
  im.sending = false;
}

std::vector<Collider2D*> Physics2D::OverlapPoint(float x, float y) const {
  std::vector<Collider2D*> out;
  for (auto& e : impl_->registry)
    if (e.collider->OverlapPoint({x, y})) out.push_back(e.collider);
  return out;
}

// --- colliders --------------------------------------------------------------

Collider2D::~Collider2D() {
  if (world_) world_->Forget(this);
}

void Collider2D::OnEnable() {
  if (Runtime* r = gameObject().scene().runtime()) r->physics().Add(this);
}

void Collider2D::OnDisable() {
  if (world_) world_->Remove(this);
}

namespace {
std::array<Vec2, 4> BoxCorners(const Affine& m, Vec2 offset, Vec2 size) {
  const Vec2 h = size * 0.5f;
  return {m.Apply(offset + Vec2{-h.x, -h.y}), m.Apply(offset + Vec2{h.x, -h.y}), m.Apply(offset + Vec2{h.x, h.y}),
          m.Apply(offset + Vec2{-h.x, h.y})};
}
}  // namespace

Vec2 CircleCollider2D::WorldCenter() const { return transform().LocalToWorld().Apply(offset); }

float CircleCollider2D::WorldRadius() const {
  Vec2 s = transform().lossyScale();
  return radius * std::max(s.x, s.y);
}

WorldShape2D CircleCollider2D::WorldShape() const {
  WorldShape2D s;
  if (!(radius > 0)) return s;
  const Affine m = transform().LocalToWorld();
  const Vec2 k = m.ScaleFactors();
  s.kind = WorldShape2D::Kind::Circle;
  s.center = m.Apply(offset);
  s.radius = radius * std::max(k.x, k.y);
  return s;
}

bool CircleCollider2D::OverlapPoint(Vec2 w) const {
  float r = WorldRadius();
  return r > 0 && Vec2::Distance(WorldCenter(), w) <= r;
}

void CircleCollider2D::WorldBounds(Vec2& lo, Vec2& hi) const {
  Vec2 c = WorldCenter();
  float r = std::max(WorldRadius(), 0.0f);
  lo = {c.x - r, c.y - r};
  hi = {c.x + r, c.y + r};
}

std::array<Vec2, 4> BoxCollider2D::WorldCorners() const { return BoxCorners(transform().LocalToWorld(), offset, size); }

WorldShape2D BoxCollider2D::WorldShape() const {
  WorldShape2D s;
  if (!(size.x > 0 && size.y > 0)) return s;
  s.kind = WorldShape2D::Kind::Box;
  s.corners = WorldCorners();
  return s;
}

bool BoxCollider2D::OverlapPoint(Vec2 w) const {
  if (size.x <= 0 || size.y <= 0) return false;
  Vec2 local = transform().WorldToLocal().Apply(w) - offset;
  return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f;
}

void BoxCollider2D::WorldBounds(Vec2& lo, Vec2& hi) const {
  auto k = WorldCorners();
  lo = hi = k[0];
  for (auto& p : k) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
}

}  // namespace engine
