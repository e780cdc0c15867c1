#include "platform/engine/physics.h"

#include "platform/engine/world.h"

#include <algorithm>
#include <cmath>

namespace ts {

namespace {

struct WorldShape {
    ColliderShape kind;
    Vec3 center;
    Vec3 axis[3];
    Vec3 half;            // box half extents along its axes
    float radius;         // sphere, capsule
    Vec3 p0, p1;          // capsule segment
    Vec3 lo, hi;          // bounds
};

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

// A sphere around the collider in world space (centre and squared radius), cheap enough to
// reject far pairs before the full shape is worked out: no square roots.
struct Bound { Vec3 center; float radius2; };
Bound QuickBound(const Collider& c) {
    const Mat4& m = c.transform().LocalToWorld();
    const Vec3 center(m * Vec4(c.center, 1));
    const float s2 = std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                               glm::dot(Vec3(m[2]), Vec3(m[2]))});
    float local2 = 0;
    switch (c.shape) {
        case ColliderShape::Box: local2 = glm::dot(c.size, c.size) * 0.25f; break;
        case ColliderShape::Sphere: local2 = c.radius * c.radius; break;
        case ColliderShape::Capsule: {
            const float r = std::max(c.radius, c.height * 0.5f);
            local2 = r * r;
            break;
        }
    }
    return {center, local2 * s2};
}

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

void Physics::Step(World& world) {
    movers_.clear();
    all_.clear();
    world.Each<Collider>([&](const Collider& c) {
        if (!Participates(c)) return;
        all_.push_back(&c);
        if (c.detectsContacts) movers_.push_back(&c);
    });
    touchingNext_.clear();
    begins_.clear();
    for (const Collider* m : movers_) {
        const WorldShape wm = ToWorld(*m);
        const Bound bm = QuickBound(*m);
        for (const Collider* o : all_) {
            if (o == m || &o->object() == &m->object()) continue;
            if (o->detectsContacts && o->SlotHandle().index < m->SlotHandle().index) continue;   // the pair was tested from o
            const Bound bo = QuickBound(*o);
            // (ra + rb)^2 <= 2 (ra^2 + rb^2): a pair beyond that cannot touch.
            if (glm::dot(bm.center - bo.center, bm.center - bo.center) > 2 * (bm.radius2 + bo.radius2)) continue;
            const Pair key = Key(*m, *o);
            if (IsIgnored(key)) continue;
            const WorldShape wo = ToWorld(*o);
            if (!BoundsOverlap(wm, wo) || !Test(wm, wo)) continue;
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
