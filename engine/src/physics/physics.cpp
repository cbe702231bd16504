#include "engine/physics/physics.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "engine/object/game_object.h"
#include "engine/object/scene.h"
#include "engine/physics/collider.h"
#include "engine/runtime.h"

namespace engine {

struct Physics2D::Impl {
  std::uint64_t nextId = 1;
  std::unordered_map<std::uint64_t, Collider2D*> colliders;  // by id
  std::vector<std::pair<std::uint64_t, std::uint64_t>> contacts;  // sorted, first < second
  std::vector<std::pair<std::uint64_t, std::uint64_t>> next;
  std::vector<Collider2D*> sorted;
};

Physics2D::Physics2D() : impl_(std::make_unique<Impl>()) {}
Physics2D::~Physics2D() = default;

std::size_t Physics2D::ColliderCount() const { return impl_->colliders.size(); }
std::size_t Physics2D::ContactCount() const { return impl_->contacts.size(); }

void Physics2D::Add(Collider2D* c) {
  if (c->id_ == 0) c->id_ = impl_->nextId++;
  impl_->colliders[c->id_] = c;
}

namespace {

void Notify(Collider2D& a, Collider2D& b, int kind) {
  // Both objects' behaviours hear of it; a handler may hide or destroy things,
  // so each side is looked up again through a weak reference.
  Ref<Collider2D> ra(&a), rb(&b);
  auto send = [kind](Ref<Collider2D>& self, Ref<Collider2D>& other) {
    if (!self || !other) return;
    GameObject& o = self->gameObject();
    std::vector<Ref<Behaviour>> bs;
    for (std::size_t i = 0; i < o.componentCount(); ++i)
      if (auto* bh = dynamic_cast<Behaviour*>(o.GetComponentAt(i))) bs.emplace_back(bh);
    for (auto& bh : bs) {
      if (!bh || !other) continue;
      if (kind == 0)
        bh->OnTriggerEnter2D(*other);
      else if (kind == 1)
        bh->OnTriggerStay2D(*other);
      else
        bh->OnTriggerExit2D(*other);
    }
  };
  send(ra, rb);
  send(rb, ra);
}

bool ShapeOf(const Collider2D& c, b2CircleShape& circle, b2PolygonShape& box, const b2Shape*& out) {
  if (auto* cc = dynamic_cast<const CircleCollider2D*>(&c)) {
    float r = cc->WorldRadius();
    if (!(r > 0)) return false;
    Vec2 p = cc->WorldCenter();
    circle.m_p.Set(p.x, p.y);
    circle.m_radius = r;
    out = &circle;
    return true;
  }
  if (auto* bc = dynamic_cast<const BoxCollider2D*>(&c)) {
    auto k = bc->WorldCorners();
    Vec2 e0 = k[1] - k[0], e1 = k[3] - k[0];
    if (e0.Length() < 1e-4f || e1.Length() < 1e-4f) return false;
    b2Vec2 pts[4] = {{k[0].x, k[0].y}, {k[1].x, k[1].y}, {k[2].x, k[2].y}, {k[3].x, k[3].y}};
    box.Set(pts, 4);
    out = &box;
    return true;
  }
  return false;
}

bool Overlap(const Collider2D& a, const Collider2D& b) {
  b2CircleShape ca, cb;
  b2PolygonShape pa, pb;
  const b2Shape* sa = nullptr;
  const b2Shape* sb = nullptr;
  if (!ShapeOf(a, ca, pa, sa) || !ShapeOf(b, cb, pb, sb)) return false;
  b2Transform id;
  id.SetIdentity();
  return b2TestOverlap(sa, 0, sb, 0, id, id);
}

}  // namespace

void Physics2D::Remove(Collider2D* c) {
  auto it = impl_->colliders.find(c->id_);
  if (it == impl_->colliders.end()) return;
  impl_->colliders.erase(it);
  // Contacts of a collider that goes end now, with exit on both sides.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ended;
  std::erase_if(impl_->contacts, [&](auto& p) {
    bool hit = p.first == c->id_ || p.second == c->id_;
    if (hit) ended.push_back(p);
    return hit;
  });
  for (auto& p : ended) {
    Collider2D* other = impl_->colliders.count(p.first) ? impl_->colliders[p.first]
                        : impl_->colliders.count(p.second) ? impl_->colliders[p.second] : nullptr;
    if (other) Notify(*c, *other, 2);
  }
}

void Physics2D::Step() {
  auto& im = *impl_;
  im.sorted.clear();
  for (auto& [id, c] : im.colliders) im.sorted.push_back(c);
  std::sort(im.sorted.begin(), im.sorted.end(), [](auto* a, auto* b) { return a->id() < b->id(); });
  const std::size_t n = im.sorted.size();
  std::vector<Vec2> lo(n), hi(n);
  for (std::size_t i = 0; i < n; ++i) im.sorted[i]->WorldBounds(lo[i], hi[i]);
  im.next.clear();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      if (lo[i].x > hi[j].x || lo[j].x > hi[i].x || lo[i].y > hi[j].y || lo[j].y > hi[i].y) continue;
      if (Overlap(*im.sorted[i], *im.sorted[j])) im.next.emplace_back(im.sorted[i]->id(), im.sorted[j]->id());
    }
  std::sort(im.next.begin(), im.next.end());
  auto previous = std::move(im.contacts);
  im.contacts = im.next;
  // Events after the whole test, in id order: enter for new pairs, stay for
  // lasting ones, exit for ended ones.
  std::size_t a = 0, b = 0;
  std::vector<std::pair<std::pair<std::uint64_t, std::uint64_t>, int>> events;
  while (a < previous.size() || b < im.contacts.size()) {
    if (b == im.contacts.size() || (a < previous.size() && previous[a] < im.contacts[b])) {
      events.push_back({previous[a++], 2});
    } else if (a == previous.size() || im.contacts[b] < previous[a]) {
      events.push_back({im.contacts[b++], 0});
    } else {
      events.push_back({im.contacts[b++], 1});
      ++a;
    }
  }
  for (auto& [pair, kind] : events) {
    auto ia = im.colliders.find(pair.first), ib = im.colliders.find(pair.second);
    if (ia == im.colliders.end() || ib == im.colliders.end()) continue;
    Notify(*ia->second, *ib->second, kind);
  }
}

std::vector<Collider2D*> Physics2D::OverlapPoint(float x, float y) const {
  std::vector<Collider2D*> out;
  for (auto& [id, c] : impl_->colliders)
    if (c->OverlapPoint({x, y})) out.push_back(c);
  return out;
}

// --- colliders --------------------------------------------------------------

void Collider2D::OnEnable() {
  if (Runtime* r = gameObject().scene().runtime()) r->physics().Add(this);
}
void Collider2D::OnDisable() {
  if (Runtime* r = gameObject().scene().runtime()) r->physics().Remove(this);
}

Vec2 CircleCollider2D::WorldCenter() const { return transform().LocalToWorld().Apply(offset); }

float CircleCollider2D::WorldRadius() const {
  Vec2 s = transform().lossyScale();
  return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

bool CircleCollider2D::OverlapPoint(Vec2 w) const {
  float r = WorldRadius();
  return r > 0 && Vec2::Distance(WorldCenter(), w) <= r;
}

void CircleCollider2D::WorldBounds(Vec2& lo, Vec2& hi) const {
  Vec2 c = WorldCenter();
  float r = WorldRadius();
  lo = {c.x - r, c.y - r};
  hi = {c.x + r, c.y + r};
}

std::array<Vec2, 4> BoxCollider2D::WorldCorners() const {
  Affine m = transform().LocalToWorld();
  Vec2 h = size * 0.5f;
  return {m.Apply(offset + Vec2{-h.x, -h.y}), m.Apply(offset + Vec2{h.x, -h.y}), m.Apply(offset + Vec2{h.x, h.y}),
          m.Apply(offset + Vec2{-h.x, h.y})};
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
