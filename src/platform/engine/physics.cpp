// Colliders and the contact-begin events between them.
#include "platform/engine/physics.h"

#include "platform/engine/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ts {

struct physics_detail::WorldShape {
    ColliderShape kind;
    Vec3 center;
    Vec3 axis[3];
    Vec3 half;            // box half extents along its axes
    float radius;         // sphere, capsule
    Vec3 p0, p1;          // capsule segment
    Vec3 lo, hi;          // bounds
};

namespace {

using physics_detail::WorldShape;

WorldShape ToWorld(const Collider& c) {
    const Mat4& m = c.transform().LocalToWorld();
    WorldShape w{};
    w.kind = c.shape;
    w.center = Vec3(m * Vec4(c.center.get(), 1));
    float len[3];
    for (int i = 0; i < 3; ++i) {
        const Vec3 col(m[i]);
        len[i] = glm::length(col);
        w.axis[i] = len[i] > 1e-12f ? col / len[i] : Vec3(i == 0, i == 1, i == 2);
    }
    switch (c.shape) {
        case ColliderShape::Box: {
            w.half = c.size.get() * 0.5f * Vec3(len[0], len[1], len[2]);
            Vec3 ext(0);
            for (int i = 0; i < 3; ++i) ext += glm::abs(w.axis[i] * w.half[i]);
            w.lo = w.center - ext;
            w.hi = w.center + ext;
            break;
        }
        case ColliderShape::Sphere: {
            w.radius = c.radius * std::max({len[0], len[1], len[2]});
            w.lo = w.center - Vec3(w.radius);
            w.hi = w.center + Vec3(w.radius);
            break;
        }
        case ColliderShape::Capsule: {
            const int a = std::clamp(c.axis.get(), 0, 2);
            const int o1 = (a + 1) % 3, o2 = (a + 2) % 3;
            w.radius = c.radius * std::max(len[o1], len[o2]);
            const float halfSeg = std::max(0.f, c.height * 0.5f * len[a] - w.radius);
            w.p0 = w.center - w.axis[a] * halfSeg;
            w.p1 = w.center + w.axis[a] * halfSeg;
            w.lo = glm::min(w.p0, w.p1) - Vec3(w.radius);
            w.hi = glm::max(w.p0, w.p1) + Vec3(w.radius);
            break;
        }
    }
    return w;
}

bool BoundsOverlap(const WorldShape& a, const WorldShape& b) {
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y &&
           a.lo.z <= b.hi.z && b.lo.z <= a.hi.z;
}

Vec3 ClosestOnBox(const WorldShape& box, Vec3 p) {
    const Vec3 d = p - box.center;
    Vec3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        const float t = std::clamp(glm::dot(d, box.axis[i]), -box.half[i], box.half[i]);
        q += box.axis[i] * t;
    }
    return q;
}

float DistanceSqToBox(const WorldShape& box, Vec3 p) {
    const Vec3 q = ClosestOnBox(box, p);
    return glm::dot(p - q, p - q);
}

Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-12f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return a + ab * t;
}

float SegmentSegmentDistSq(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s, t;
    if (a <= 1e-12f && e <= 1e-12f) return glm::dot(r, r);
    if (a <= 1e-12f) {
        s = 0;
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= 1e-12f) {
            t = 0;
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            s = denom != 0 ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            if (t < 0) { t = 0; s = std::clamp(-c / a, 0.f, 1.f); }
            else if (t > 1) { t = 1; s = std::clamp((b - c) / a, 0.f, 1.f); }
        }
    }
    const Vec3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return glm::dot(c1 - c2, c1 - c2);
}

bool BoxBox(const WorldShape& a, const WorldShape& b) {
    // Separating axis test over the 15 candidate axes.
    const Vec3 t = b.center - a.center;
    Vec3 axes[15];
    int n = 0;
    for (int i = 0; i < 3; ++i) axes[n++] = a.axis[i];
    for (int i = 0; i < 3; ++i) axes[n++] = b.axis[i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const Vec3 c = glm::cross(a.axis[i], b.axis[j]);
            if (glm::dot(c, c) > 1e-10f) axes[n++] = glm::normalize(c);
        }
    for (int k = 0; k < n; ++k) {
        const Vec3& L = axes[k];
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::fabs(glm::dot(a.axis[i], L));
            rb += b.half[i] * std::fabs(glm::dot(b.axis[i], L));
        }
        if (std::fabs(glm::dot(t, L)) > ra + rb) return false;
    }
    return true;
}

bool CapsuleBox(const WorldShape& cap, const WorldShape& box) {
    // Distance from the box to a point of the segment is convex along it: a ternary search finds the minimum.
    float lo = 0, hi = 1;
    auto at = [&](float s) { return DistanceSqToBox(box, cap.p0 + (cap.p1 - cap.p0) * s); };
    for (int i = 0; i < 24; ++i) {
        const float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (at(m1) < at(m2)) hi = m2; else lo = m1;
    }
    return at((lo + hi) * 0.5f) <= cap.radius * cap.radius;
}

bool Test(const WorldShape& a, const WorldShape& b) {
    using S = ColliderShape;
    if (a.kind == S::Box && b.kind == S::Box) return BoxBox(a, b);
    if (a.kind == S::Sphere && b.kind == S::Sphere) {
        const float r = a.radius + b.radius;
        return glm::dot(a.center - b.center, a.center - b.center) <= r * r;
    }
    if (a.kind == S::Box) return Test(b, a);   // box always second below
    if (a.kind == S::Sphere && b.kind == S::Box) return DistanceSqToBox(b, a.center) <= a.radius * a.radius;
    if (a.kind == S::Capsule && b.kind == S::Box) return CapsuleBox(a, b);
    if (a.kind == S::Sphere && b.kind == S::Capsule) return Test(b, a);
    if (a.kind == S::Capsule && b.kind == S::Sphere) {
        const Vec3 q = ClosestOnSegment(a.p0, a.p1, b.center);
        const float r = a.radius + b.radius;
        return glm::dot(q - b.center, q - b.center) <= r * r;
    }
    // capsule against capsule
    const float r = a.radius + b.radius;
    return SegmentSegmentDistSq(a.p0, a.p1, b.p0, b.p1) <= r * r;
}

// Bounds of a collider under `m`, the product of the local matrices between it and its root,
// wide enough to hold its world shape once the root's own matrix is applied: a capsule keeps its
// whole segment, and `round` is how much of the extent is a radius (which an uneven root scale
// can stretch beyond the image of these bounds).
void RootSpaceBounds(const Collider& c, const Mat4& m, Vec3& lo, Vec3& hi, float& round) {
    const Vec3 center(m * Vec4(c.center.get(), 1));
    const Vec3 col[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    const float len[3] = {glm::length(col[0]), glm::length(col[1]), glm::length(col[2])};
    Vec3 ext(0);
    round = 0;
    switch (c.shape) {
        case ColliderShape::Box:
            for (int i = 0; i < 3; ++i) ext += glm::abs(col[i] * (c.size.get()[i] * 0.5f));
            break;
        case ColliderShape::Sphere:
            round = std::fabs(c.radius) * std::max({len[0], len[1], len[2]});
            ext = Vec3(round);
            break;
        case ColliderShape::Capsule: {
            const int a = std::clamp(c.axis.get(), 0, 2);
            round = std::fabs(c.radius) * std::max(len[(a + 1) % 3], len[(a + 2) % 3]);
            ext = glm::abs(col[a] * (c.height * 0.5f)) + Vec3(round);
            break;
        }
    }
    lo = center - ext;
    hi = center + ext;
}

// a * b for matrices whose last row is (0, 0, 0, 1), as every local matrix is: a quarter of the
// work of a full product, and a collider is filed again whenever a wall grows.
Mat4 AffineProduct(const Mat4& a, const Mat4& b) {
    const Vec3 a0(a[0]), a1(a[1]), a2(a[2]), a3(a[3]);
    Mat4 r(0.f);
    for (int i = 0; i < 4; ++i) r[i] = Vec4(a0 * b[i].x + a1 * b[i].y + a2 * b[i].z, 0);
    r[3] = Vec4(Vec3(r[3]) + a3, 1);
    return r;
}

bool BoxesOverlap(Vec3 alo, Vec3 ahi, Vec3 blo, Vec3 bhi) {
    return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z && blo.z <= ahi.z;
}

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

bool Participates(const Collider& c) { return c.enabled && c.IsAlive() && c.object().ActiveInHierarchy(); }

}  // namespace

Collider& Collider::AddBox(Object& o, Vec3 size, Vec3 center) {
    auto& c = o.Add<Collider>();
    c.shape = ColliderShape::Box;
    c.size = size;
    c.center = center;
    return c;
}

Collider& Collider::AddSphere(Object& o, float radius, Vec3 center) {
    auto& c = o.Add<Collider>();
    c.shape = ColliderShape::Sphere;
    c.radius = radius;
    c.center = center;
    return c;
}

Collider& Collider::AddCapsule(Object& o, float radius, float height, int axis, Vec3 center) {
    auto& c = o.Add<Collider>();
    c.shape = ColliderShape::Capsule;
    c.radius = radius;
    c.height = height;
    c.axis = axis;
    c.center = center;
    return c;
}

Physics::Pair Physics::Key(const Collider& a, const Collider& b) {
    Handle ha = a.SlotHandle(), hb = b.SlotHandle();
    if (hb.index < ha.index) std::swap(ha, hb);
    return {ha, hb};
}

bool Physics::IsIgnored(const Pair& p) const {
    return std::find(ignored_.begin(), ignored_.end(), p) != ignored_.end();
}

void Physics::IgnorePair(const Collider& a, const Collider& b, bool ignore) {
    const Pair p = Key(a, b);
    auto it = std::find(ignored_.begin(), ignored_.end(), p);
    if (ignore && it == ignored_.end()) ignored_.push_back(p);
    if (!ignore && it != ignored_.end()) ignored_.erase(it);
}

bool Physics::Overlaps(const Collider& a, const Collider& b) const {
    const WorldShape wa = ToWorld(a), wb = ToWorld(b);
    return BoundsOverlap(wa, wb) && Test(wa, wb);
}

void Physics::Clear() {
    touching_.clear();
    ignored_.clear();
    ForgetAll();
}

Physics::~Physics() { ForgetAll(); }

// Lets go of every filed collider; the next step files the world's colliders afresh.
void Physics::ForgetAll() {
    for (Group& g : groups_)
        for (Entry& e : g.entries) {
            e.collider->physics_ = nullptr;
            e.collider->mover_ = false;
        }
    groups_.clear();
    freeGroups_.clear();
    movers_.clear();
    world_ = nullptr;
}

Collider::~Collider() {
    if (physics_) physics_->Forget(*this);
}

void Collider::Changed() {
    if (queued_ || !IsAlive() || !SlotHandle()) return;
    queued_ = true;
    object().world().QueueColliderChange(SlotHandle());
}

uint32_t Physics::GroupFor(const Object& root) {
    const Handle h = root.SlotHandle();
    for (uint32_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].root == h) return i;
    uint32_t i;
    if (!freeGroups_.empty()) {
        i = freeGroups_.back();
        freeGroups_.pop_back();
    } else {
        i = static_cast<uint32_t>(groups_.size());
        groups_.emplace_back();
    }
    Group& g = groups_[i];
    g.root = h;
    g.rootObject = &root;
    g.entries.clear();
    g.heads.clear();
    g.updates = 0;
    return i;
}

namespace {

int32_t CellOf(float x, float inv) {
    return static_cast<int32_t>(std::clamp(std::floor(x * inv), -1e9f, 1e9f));
}

size_t Bucket(const int32_t (&c)[3], size_t mask) {
    const uint32_t h = static_cast<uint32_t>(c[0]) * 73856093u ^ static_cast<uint32_t>(c[1]) * 19349663u ^
                       static_cast<uint32_t>(c[2]) * 83492791u;
    return h & mask;
}

}  // namespace

void Physics::Link(Group& g, uint32_t slot) {
    Entry& e = g.entries[slot];
    const Vec3 mid = (e.lo + e.hi) * 0.5f;
    for (int i = 0; i < 3; ++i) e.cell[i] = CellOf(mid[i], g.cellInv);
    int32_t& head = g.heads[Bucket(e.cell, g.heads.size() - 1)];
    e.prev = -1;
    e.next = head;
    if (head >= 0) g.entries[head].prev = static_cast<int32_t>(slot);
    head = static_cast<int32_t>(slot);
}

void Physics::Unlink(Group& g, uint32_t slot) {
    Entry& e = g.entries[slot];
    if (e.prev >= 0) g.entries[e.prev].next = e.next;
    else g.heads[Bucket(e.cell, g.heads.size() - 1)] = e.next;
    if (e.next >= 0) g.entries[e.next].prev = e.prev;
}

// The grid made again from tight bounds: cells as wide as the widest entry, so a body's query
// looks at a few cells, and at least twice as many buckets as entries.
void Physics::Rebuild(Group& g) {
    g.updates = 0;
    g.maxHalf = Vec3(0);   // the radius bound stays: entries do not keep their own
    if (g.entries.empty()) {
        g.heads.assign(16, -1);
        return;
    }
    g.lo = g.entries[0].lo;
    g.hi = g.entries[0].hi;
    for (const Entry& e : g.entries) {
        g.lo = glm::min(g.lo, e.lo);
        g.hi = glm::max(g.hi, e.hi);
        g.maxHalf = glm::max(g.maxHalf, (e.hi - e.lo) * 0.5f);
    }
    const float span = MaxAbs(g.hi - g.lo);
    g.cellSize = std::max({2 * MaxAbs(g.maxHalf), span / 1024, 1e-4f});
    g.cellInv = 1 / g.cellSize;
    size_t buckets = 16;
    while (buckets < 2 * g.entries.size()) buckets *= 2;
    g.heads.assign(buckets, -1);
    for (uint32_t i = 0; i < g.entries.size(); ++i) Link(g, i);
}

// New bounds for an entry: kept in the grid, and the group's envelopes widened to hold them.
void Physics::Place(Group& g, uint32_t slot, Vec3 lo, Vec3 hi, float round) {
    Entry& e = g.entries[slot];
    const bool linked = !g.heads.empty() && e.prev != -2;
    const Vec3 mid = (lo + hi) * 0.5f;
    // A wall growing in place mostly keeps its cell: then the chain stays as it is.
    const bool sameCell = linked && e.cell[0] == CellOf(mid.x, g.cellInv) && e.cell[1] == CellOf(mid.y, g.cellInv) &&
                          e.cell[2] == CellOf(mid.z, g.cellInv);
    if (linked && !sameCell) Unlink(g, slot);
    e.lo = lo;
    e.hi = hi;
    g.lo = glm::min(g.lo, lo);
    g.hi = glm::max(g.hi, hi);
    g.maxHalf = glm::max(g.maxHalf, (hi - lo) * 0.5f);
    g.round = std::max(g.round, round);
    ++g.updates;
    // Entries grown past the cells, buckets too few, or bounds loosened by many changes: build anew.
    if (g.heads.empty() || 2 * MaxAbs(g.maxHalf) > 2 * g.cellSize || g.entries.size() > g.heads.size() ||
        g.updates > 4 * g.entries.size() + 64) {
        Rebuild(g);
        return;
    }
    if (!sameCell) Link(g, slot);
}

// Works out the collider's bounds in its root's space from the local matrices between them, and
// keeps them in the root's group (moving it there when its root changed).
void Physics::File(Collider& c) {
    const Object* root = &c.object();
    Mat4 m(1.f);
    if (const Object* p = root->Parent()) {
        m = root->transform.LocalMatrix();
        for (root = p; root->Parent(); root = root->Parent()) m = AffineProduct(root->transform.LocalMatrix(), m);
    }
    Vec3 lo, hi;
    float round;
    RootSpaceBounds(c, m, lo, hi, round);
    const bool sameRoot = c.physics_ == this && groups_[c.group_].root == root->SlotHandle();
    const uint32_t gi = sameRoot ? c.group_ : GroupFor(*root);
    if (c.physics_ == this && c.group_ != gi) Unfile(c);
    Group& g = groups_[gi];
    if (c.physics_ != this) {
        c.physics_ = this;
        c.group_ = gi;
        c.slot_ = static_cast<uint32_t>(g.entries.size());
        Entry e{};
        e.collider = &c;
        e.prev = -2;   // not in the grid yet
        g.entries.push_back(e);
    }
    Place(g, c.slot_, lo, hi, round);
    const bool mover = c.detectsContacts;
    if (mover != c.mover_) {
        c.mover_ = mover;
        if (mover) movers_.push_back(&c);
        else movers_.erase(std::find(movers_.begin(), movers_.end(), &c));
    }
}

// Takes the collider's entry out of its group, the last entry filling the hole.
void Physics::Unfile(Collider& c) {
    Group& g = groups_[c.group_];
    const uint32_t slot = c.slot_;
    if (!g.heads.empty() && g.entries[slot].prev != -2) Unlink(g, slot);
    const uint32_t last = static_cast<uint32_t>(g.entries.size() - 1);
    if (slot != last) {
        Entry& moved = g.entries[last];
        const bool linked = !g.heads.empty() && moved.prev != -2;
        if (linked) {
            if (moved.prev >= 0) g.entries[moved.prev].next = static_cast<int32_t>(slot);
            else g.heads[Bucket(moved.cell, g.heads.size() - 1)] = static_cast<int32_t>(slot);
            if (moved.next >= 0) g.entries[moved.next].prev = static_cast<int32_t>(slot);
        }
        g.entries[slot] = moved;
        moved.collider->slot_ = slot;
    }
    g.entries.pop_back();
    c.physics_ = nullptr;
    if (g.entries.empty()) {
        g.root = {};
        g.rootObject = nullptr;
        g.heads.clear();
        freeGroups_.push_back(c.group_);
    }
}

void Physics::Forget(Collider& c) {
    if (c.physics_ != this) return;
    Unfile(c);
    if (c.mover_) {
        c.mover_ = false;
        movers_.erase(std::find(movers_.begin(), movers_.end(), &c));
    }
}

// The root's world matrix undone, once per step and only for groups a moving body looks at.
void Physics::PrepareFrame(Group& g) {
    g.frameReady = true;
    const Mat4& f = g.rootObject->transform.LocalToWorld();
    const glm::mat3 linear(f);
    const float len[3] = {glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])};
    const float longest = std::max({len[0], len[1], len[2]}), shortest = std::min({len[0], len[1], len[2]});
    // A flattened or wildly uneven root is left to the world-space test of every member.
    g.invertible = shortest > 1e-6f && longest < 1e4f * shortest;
    if (!g.invertible) return;
    g.toRoot = glm::inverse(linear);
    g.rootOrigin = Vec3(f[3]);
    g.stretch = longest / shortest;
}

void Physics::Consider(const Collider& m, const WorldShape& wm, const Collider& o) {
    if (&o == &m || &o.object() == &m.object()) return;
    if (!Participates(o)) return;
    if (o.detectsContacts && o.SlotHandle().index < m.SlotHandle().index) return;   // the pair is tested from o
    if (IsIgnored(Key(m, o))) return;
    const WorldShape wo = ToWorld(o);
    if (BoundsOverlap(wm, wo) && Test(wm, wo)) hits_.push_back(&o);
}

void Physics::Query(Group& g, const Collider& m, const WorldShape& wm) {
    if (!g.frameReady) PrepareFrame(g);
    if (!g.invertible) {
        for (const Entry& e : g.entries) Consider(m, wm, *e.collider);
        return;
    }
    // The mover's world bounds in the root's space, widened for rounding and for the stretch an
    // uneven root scale gives a radius.
    const Vec3 center = g.toRoot * ((wm.lo + wm.hi) * 0.5f - g.rootOrigin);
    const glm::mat3 spread(glm::abs(g.toRoot[0]), glm::abs(g.toRoot[1]), glm::abs(g.toRoot[2]));
    const Vec3 half = spread * ((wm.hi - wm.lo) * 0.5f);
    const float margin = 1e-4f * (1 + MaxAbs(center) + MaxAbs(half) + std::max(MaxAbs(g.lo), MaxAbs(g.hi)));
    const Vec3 pad = half + Vec3(g.round * (g.stretch - 1) + margin);
    const Vec3 lo = center - pad, hi = center + pad;
    if (!BoxesOverlap(lo, hi, g.lo, g.hi)) return;
    // An entry that reaches the box has its centre within the box widened by the largest half extent.
    const Vec3 reach = g.maxHalf * 1.001f + Vec3(margin);
    int32_t from[3], to[3];
    double cells = 1;
    for (int i = 0; i < 3; ++i) {
        from[i] = CellOf(lo[i] - reach[i], g.cellInv);
        to[i] = CellOf(hi[i] + reach[i], g.cellInv);
        cells *= static_cast<double>(to[i]) - from[i] + 1;
    }
    if (cells > static_cast<double>(g.entries.size())) {   // a body as big as the group: every entry
        for (const Entry& e : g.entries)
            if (BoxesOverlap(lo, hi, e.lo, e.hi)) Consider(m, wm, *e.collider);
        return;
    }
    const size_t mask = g.heads.size() - 1;
    int32_t at[3];
    for (at[0] = from[0]; at[0] <= to[0]; ++at[0])
        for (at[1] = from[1]; at[1] <= to[1]; ++at[1])
            for (at[2] = from[2]; at[2] <= to[2]; ++at[2])
                for (int32_t k = g.heads[Bucket(at, mask)]; k >= 0; k = g.entries[k].next) {
                    const Entry& e = g.entries[k];
                    if (e.cell[0] == at[0] && e.cell[1] == at[1] && e.cell[2] == at[2] && BoxesOverlap(lo, hi, e.lo, e.hi))
                        Consider(m, wm, *e.collider);
                }
}

void Physics::Step(World& world) {
    std::swap(changes_, world.ColliderChanges());
    if (world_ != &world) {   // the first step, or after a clear: every collider of the world
        ForgetAll();
        world_ = &world;
        world.Each<Collider>([&](Collider& c) {
            c.queued_ = false;
            File(c);
        });
    } else {
        const ObjectSlots& slots = world.Slots();
        for (const Handle h : changes_) {
            auto* c = static_cast<Collider*>(static_cast<Component*>(slots.Get(h)));
            if (!c || !c->queued_) continue;   // destroyed since (its entry goes when it is freed)
            c->queued_ = false;
            File(*c);
        }
    }
    changes_.clear();
    for (Group& g : groups_) g.frameReady = false;
    // Movers in the order of the world's colliders, as a walk over them would meet them.
    std::sort(movers_.begin(), movers_.end(),
              [](const Collider* a, const Collider* b) { return a->typeSlot_ < b->typeSlot_; });
    touchingNext_.clear();
    begins_.clear();
    for (const Collider* m : movers_) {
        if (!Participates(*m)) continue;
        const WorldShape wm = ToWorld(*m);
        hits_.clear();
        for (Group& g : groups_)
            if (g.rootObject) Query(g, *m, wm);
        // In the order the colliders were met, so begins go out as a plain walk over them would send them.
        std::sort(hits_.begin(), hits_.end(),
                  [](const Collider* a, const Collider* b) { return a->typeSlot_ < b->typeSlot_; });
        for (const Collider* o : hits_) {
            const Pair key = Key(*m, *o);
            touchingNext_.push_back(key);
            if (std::find(touching_.begin(), touching_.end(), key) == touching_.end())
                begins_.push_back({m->SlotHandle(), o->SlotHandle()});
        }
    }
    std::swap(touching_, touchingNext_);
    const ObjectSlots& slots = world.Slots();
    for (const Begin& b : begins_) {
        auto* ca = static_cast<Collider*>(static_cast<Component*>(slots.Get(b.a)));
        auto* cb = static_cast<Collider*>(static_cast<Component*>(slots.Get(b.b)));
        if (!ca || !cb) continue;   // an earlier callback destroyed one of them
        const Ref<Collider> ra(ca), rb(cb);
        for (size_t i = 0; i < ca->object().Components().size() && ra && rb; ++i)
            ca->object().Components()[i]->OnContactBegin(*ca, *cb);
        if (!ra || !rb) continue;
        for (size_t i = 0; i < cb->object().Components().size() && ra && rb; ++i)
            cb->object().Components()[i]->OnContactBegin(*cb, *ca);
    }
}

}  // namespace ts
