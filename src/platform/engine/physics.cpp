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
    w.center = Vec3(m * Vec4(c.center, 1));
    float len[3];
    for (int i = 0; i < 3; ++i) {
        const Vec3 col(m[i]);
        len[i] = glm::length(col);
        w.axis[i] = len[i] > 1e-12f ? col / len[i] : Vec3(i == 0, i == 1, i == 2);
    }
    switch (c.shape) {
        case ColliderShape::Box: {
            w.half = c.size * 0.5f * Vec3(len[0], len[1], len[2]);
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
            const int a = std::clamp(c.axis, 0, 2);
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
    const Vec3 center(m * Vec4(c.center, 1));
    const Vec3 col[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    const float len[3] = {glm::length(col[0]), glm::length(col[1]), glm::length(col[2])};
    Vec3 ext(0);
    round = 0;
    switch (c.shape) {
        case ColliderShape::Box:
            for (int i = 0; i < 3; ++i) ext += glm::abs(col[i] * (c.size[i] * 0.5f));
            break;
        case ColliderShape::Sphere:
            round = std::fabs(c.radius) * std::max({len[0], len[1], len[2]});
            ext = Vec3(round);
            break;
        case ColliderShape::Capsule: {
            const int a = std::clamp(c.axis, 0, 2);
            round = std::fabs(c.radius) * std::max(len[(a + 1) % 3], len[(a + 2) % 3]);
            ext = glm::abs(col[a] * (c.height * 0.5f)) + Vec3(round);
            break;
        }
    }
    lo = center - ext;
    hi = center + ext;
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
    groups_.clear();
    freeGroups_.clear();
}

Physics::Group& Physics::GroupFor(const Collider& c, const Object& root) {
    const Handle h = root.SlotHandle();
    uint32_t& hint = c.cache_.group;
    if (hint < groups_.size() && groups_[hint].root == h) return groups_[hint];
    for (uint32_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].root == h) {
            hint = i;
            return groups_[i];
        }
    if (!freeGroups_.empty()) {
        hint = freeGroups_.back();
        freeGroups_.pop_back();
    } else {
        hint = static_cast<uint32_t>(groups_.size());
        groups_.emplace_back();
    }
    Group& g = groups_[hint];
    g.root = h;
    g.rootObject = &root;
    g.changed = true;
    return g;
}

// Keeps the collider's root-space bounds, or makes them again when its shape or anything between
// it and its root has changed; files it under its root's group for this step. Nothing reparented
// and nothing changed below the root's child since the last look settles it without a walk.
void Physics::Refresh(const Collider& c, const World& world) {
    Collider::RootBounds& b = c.cache_;
    const Collider::Shape now = c.CurrentShape();
    const bool sameShape = b.valid && std::memcmp(&now, &b.made, sizeof now) == 0;
    const uint64_t clock = world.TransformClock();
    bool fresh = sameShape && world.LastReparentStamp() <= b.checkedAt &&
                 (!b.top || b.top->transform.SubtreeStamp() <= b.checkedAt);
    if (!fresh) {
        const Object* root = &c.object();
        const Object* top = nullptr;
        uint64_t stamp = 0;
        for (const Object* p = root->Parent(); p; p = p->Parent()) {
            stamp = std::max(stamp, root->transform.Stamp());
            top = root;
            root = p;
        }
        fresh = sameShape && b.root == root->SlotHandle() && b.pathStamp == stamp;
        if (!fresh) {
            Mat4 m(1.f);
            for (const Object* o = &c.object(); o != root; o = o->Parent()) m = o->transform.LocalMatrix() * m;
            RootSpaceBounds(c, m, b.lo, b.hi, b.round);
            b.valid = true;
            b.root = root->SlotHandle();
            b.pathStamp = stamp;
            b.made = now;
        }
        b.rootObject = root;
        b.top = top;
    }
    b.checkedAt = clock;
    Group& g = GroupFor(c, *b.rootObject);
    if (!fresh) g.changed = true;
    g.members.push_back(&c);
}

// The group's entries bucketed by lo.x (a counting sort, so a rebuild stays linear).
void Physics::RebuildIndex(Group& g) {
    g.changed = false;
    const size_t n = g.members.size();
    entryScratch_.clear();
    g.lo = g.members[0]->cache_.lo;
    g.hi = g.members[0]->cache_.hi;
    g.widest = 0;
    g.round = 0;
    float loMax = g.lo.x;
    for (const Collider* c : g.members) {
        const Collider::RootBounds& b = c->cache_;
        entryScratch_.push_back({b.lo, b.hi, c});
        g.lo = glm::min(g.lo, b.lo);
        g.hi = glm::max(g.hi, b.hi);
        g.widest = std::max(g.widest, b.hi.x - b.lo.x);
        g.round = std::max(g.round, b.round);
        loMax = std::max(loMax, b.lo.x);
    }
    const size_t buckets = std::clamp<size_t>(n / 2, 1, 1024);
    g.bucketMin = g.lo.x;
    g.bucketWidth = std::max((loMax - g.lo.x) / static_cast<float>(buckets), 1e-6f);
    const auto bucketOf = [&](float x) {
        const float k = std::floor((x - g.bucketMin) / g.bucketWidth);
        return static_cast<size_t>(std::clamp(k, 0.f, static_cast<float>(buckets - 1)));
    };
    g.bucketStart.assign(buckets + 1, 0);
    for (const Entry& e : entryScratch_) ++g.bucketStart[bucketOf(e.lo.x) + 1];
    for (size_t k = 1; k <= buckets; ++k) g.bucketStart[k] += g.bucketStart[k - 1];
    g.entries.resize(n);
    std::vector<uint32_t>& fill = g.bucketFill;
    fill.assign(g.bucketStart.begin(), g.bucketStart.end() - 1);
    for (const Entry& e : entryScratch_) g.entries[fill[bucketOf(e.lo.x)]++] = e;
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
    if (o.detectsContacts && o.SlotHandle().index < m.SlotHandle().index) return;   // the pair is tested from o
    if (IsIgnored(Key(m, o))) return;
    const WorldShape wo = ToWorld(o);
    if (BoundsOverlap(wm, wo) && Test(wm, wo)) hits_.push_back(&o);
}

void Physics::Query(Group& g, const Collider& m, const WorldShape& wm) {
    if (!g.frameReady) PrepareFrame(g);
    if (!g.invertible) {
        for (const Collider* o : g.members) Consider(m, wm, *o);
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
    const size_t buckets = g.bucketStart.size() - 1;
    const auto bucketOf = [&](float x) {
        const float k = std::floor((x - g.bucketMin) / g.bucketWidth);
        return static_cast<size_t>(std::clamp(k, 0.f, static_cast<float>(buckets - 1)));
    };
    const size_t first = g.bucketStart[bucketOf(lo.x - g.widest * 1.001f - margin)];
    const size_t end = g.bucketStart[bucketOf(hi.x) + 1];
    for (size_t k = first; k < end; ++k) {
        const Entry& e = g.entries[k];
        if (BoxesOverlap(lo, hi, e.lo, e.hi)) Consider(m, wm, *e.collider);
    }
}

void Physics::Step(World& world) {
    movers_.clear();
    for (Group& g : groups_) {
        std::swap(g.members, g.lastMembers);
        g.members.clear();
        g.frameReady = false;
    }
    uint32_t order = 0;
    world.Each<Collider>([&](const Collider& c) {
        if (!Participates(c)) return;
        c.cache_.order = order++;
        Refresh(c, world);
        if (c.detectsContacts) movers_.push_back(&c);
    });
    for (uint32_t i = 0; i < groups_.size(); ++i) {
        Group& g = groups_[i];
        if (!g.rootObject) continue;   // a free slot
        if (g.members.empty()) {
            g.root = {};
            g.rootObject = nullptr;
            g.lastMembers.clear();
            freeGroups_.push_back(i);
            continue;
        }
        if (g.changed || g.members != g.lastMembers) RebuildIndex(g);
    }
    touchingNext_.clear();
    begins_.clear();
    for (const Collider* m : movers_) {
        const WorldShape wm = ToWorld(*m);
        hits_.clear();
        for (Group& g : groups_)
            if (g.rootObject) Query(g, *m, wm);
        // In the order the colliders were met, so begins go out as a plain walk over them would send them.
        std::sort(hits_.begin(), hits_.end(),
                  [](const Collider* a, const Collider* b) { return a->cache_.order < b->cache_.order; });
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
