// Tweens: values moving toward their goals over time.
#include "platform/engine/tween.h"

#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"

#include <cmath>

namespace ts {

// ---- Eases -----------------------------------------------------------------------------------

namespace {
// Moves properties of objects, components and materials, or a value handed to a setter, toward
// goals over time. Make puts a record in the pool and TweenRef adjusts it; Advance then steps the
// top-level tweens. Step resolves the target, uses up the delay, captures the start once and calls
// Apply, which turns elapsed time into a loop and a fraction and passes the result to Write. A
// sequence is itself a tween whose Apply drives its children. Finish may first apply the end, then
// frees the record and runs the completion callback last.
constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal steepness, each with its own offset, which meet at the height 1. For t =
// 0.5 the second applies: t becomes about -0.0455, its square times 7.5625 is 0.015625, and the
// result is 0.765625.
float BounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float EaseValue(Ease e, float t) {
    // The ends are returned exactly, because some curves just come near them: InExpo at 0 would
    // give 2^-10, about 0.001. Between the ends the Back and Elastic curves leave the range 0 to
    // 1, so callers must accept overshoot.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.f) : 1 - std::pow(-2 * t + 2, 4.f) / 2;
        case Ease::InQuint: return std::pow(t, 5.f);
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5.f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.f) : 1 - std::pow(-2 * t + 2, 5.f) / 2;
        case Ease::InExpo: return std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo: return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc: return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.f)) + 1) / 2;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic: return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic: return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        case Ease::InBounce: return 1 - BounceOut(1 - t);
        case Ease::OutBounce: return BounceOut(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    }
    return t;
}

// ---- Tween records ---------------------------------------------------------------------------

enum class Tweens::Prop : uint8_t {
    Position, LocalPosition, AnchoredPosition, Scale, Rotation, LocalRotation, Jump,
    ImageColor, TextColor, MaterialColor, ImageFill, Value, Sequence
};

// What a frame reads of every tween comes first and is kept small, so the pass walks the pool in
// memory order through few cache lines a tween; what only some tweens have (callbacks, a setter,
// a sequence's children, a material) hangs off it, made when first set.
struct Tweens::Extra {
    std::function<void()> onComplete;
    std::function<void(float)> setter;
    std::vector<Item> items;             // sequence children
    std::vector<Callback> callbacks;     // sequence callbacks
    std::weak_ptr<Material> material;
    const Material* materialKey = nullptr;
    float seqLastStart = 0;              // of the sequence's last appended child
    float jumpPower = 0;
    int jumps = 1;
};

struct Tweens::Tween {
    // A component tween also holds its component's object, so killing by object reaches it too.
    Handle object, component;
    // captured marks that from and to hold their final values; inSequence leaves the stepping to
    // the parent sequence; ownerless skips the target check in Resolve.
    bool paused = false, captured = false, relative = false, inSequence = false, ownerless = false;
    Prop prop = Prop::Position;
    uint8_t mask = axes::XYZ;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    float duration = 0;                  // of one loop; a sequence's is the length of its children
    float elapsed = 0, delayLeft = 0, delay = 0;
    Vec4 from{0};
    Vec4 to{0};                          // the goal as given until the start captures the value
    TweenId self;
    std::unique_ptr<Extra> extra;

    Extra& More() {
        if (!extra) extra = std::make_unique<Extra>();
        return *extra;
    }
};

// A tween's target as this frame's pass found it: null where the tween has none.
struct Tweens::Live {
    Object* object = nullptr;
    Component* component = nullptr;
};

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

Tweens::Tween* Tweens::Find(TweenId id) { return pool_.Find(id); }
const Tweens::Tween* Tweens::Find(TweenId id) const { return pool_.Find(id); }

// The start value is not read here but in Capture, so the target may still move until the delay
// has run out. A negative duration becomes 0, which Apply treats as being at the end of the loop.
TweenRef Tweens::Make(Prop prop, Object* o, const Component* c, Vec4 goal, float seconds, uint8_t mask) {
    const TweenId id = pool_.Insert(Tween{});
    Tween& t = *pool_.Find(id);
    t.self = id;
    t.prop = prop;
    t.mask = mask;
    t.object = o ? o->SlotHandle() : Handle{};
    t.component = c ? c->SlotHandle() : Handle{};
    t.to = goal;
    t.duration = seconds > 0 ? seconds : 0;
    return TweenRef(this, id);
}

// Handles are looked up anew on each call, so a destroyed target comes back null and makes the
// result false. Read and Write use live without checking it and therefore need a true result
// first.
inline bool Tweens::Resolve(const Tween& t, Live& live) const {   // inline: asked of every tween every frame
    if (t.ownerless) return true;
    const ObjectSlots& slots = Engine::Get().world.Slots();
    if (t.object && !(live.object = static_cast<Object*>(slots.Get(t.object)))) return false;
    if (t.component && !(live.component = static_cast<Component*>(slots.Get(t.component)))) return false;
    if (t.prop == Prop::MaterialColor && !(t.extra && !t.extra->material.expired())) return false;
    return true;
}

bool Tweens::TargetAlive(const Tween& t) const {
    Live live;
    return Resolve(t, live);
}

namespace {
template <class T>
T* As(Component* c) { return c ? dynamic_cast<T*>(c) : nullptr; }
Vec4 FromQuat(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
// The constructor takes w first, while the Vec4 holds it last.
Quat ToQuat(Vec4 v) { return Quat(v.w, v.x, v.y, v.z); }
}  // namespace

// Packs whatever is animated into a Vec4, so that capturing and blending need one code path. Value
// and Sequence have no property to read and give back their stored start.
Vec4 Tweens::Read(const Tween& t, const Live& live) const {
    switch (t.prop) {
        case Prop::Position: return Vec4(live.object->transform.Position(), 0);
        case Prop::LocalPosition:
        case Prop::Jump: return Vec4(live.object->transform.LocalPosition(), 0);
        case Prop::AnchoredPosition: {
            const RectTransform* r = live.object->rect();
            return r ? Vec4(r->anchoredPosition, 0, 0) : Vec4(0);
        }
        case Prop::Scale: return Vec4(live.object->transform.LocalScale(), 0);
        case Prop::Rotation: return FromQuat(live.object->transform.Rotation());
        case Prop::LocalRotation: return FromQuat(live.object->transform.LocalRotation());
        case Prop::ImageColor: return As<Image>(live.component)->color.ToVec4();
        case Prop::TextColor: return As<Text>(live.component)->color.ToVec4();
        case Prop::MaterialColor: return t.extra->material.lock()->color.ToVec4();
        case Prop::ImageFill: return Vec4(As<Image>(live.component)->fillAmount, 0, 0, 0);
        case Prop::Value:
        case Prop::Sequence: return t.from;
    }
    return Vec4(0);
}

void Tweens::Write(Tween& t, const Live& live, const Vec4& goal) {
    Vec4 v = goal;
    // Axes outside the mask keep their live value.
    auto masked = [&](Vec4 current) {
        // Fade relies on this: its goal is (0, 0, 0, a), so red, green and blue drift toward 0 in
        // v and are put back here from the live colour.
        for (int i = 0; i < 4; ++i)
            if (!(t.mask & (1 << i))) v[i] = current[i];
        return v;
    };
    switch (t.prop) {
        case Prop::Position: {
            Object* o = live.object;
            o->transform.SetPosition(Vec3(masked(Vec4(o->transform.Position(), 0))));
            break;
        }
        case Prop::LocalPosition:
        case Prop::Jump: {
            Object* o = live.object;
            o->transform.SetLocalPosition(Vec3(masked(Vec4(o->transform.LocalPosition(), 0))));
            break;
        }
        case Prop::AnchoredPosition: {
            if (RectTransform* r = live.object->rect()) r->anchoredPosition = Vec2(masked(Vec4(r->anchoredPosition, 0, 0)));
            break;
        }
        case Prop::Scale: {
            Object* o = live.object;
            o->transform.SetLocalScale(Vec3(masked(Vec4(o->transform.LocalScale(), 0))));
            break;
        }
        case Prop::Rotation: live.object->transform.SetRotation(ToQuat(v)); break;
        case Prop::LocalRotation: live.object->transform.SetLocalRotation(ToQuat(v)); break;
        case Prop::ImageColor: {
            Image* i = As<Image>(live.component);
            i->color = Color::FromVec4(masked(i->color.ToVec4()));
            break;
        }
        case Prop::TextColor: {
            Text* x = As<Text>(live.component);
            x->color = Color::FromVec4(masked(x->color.ToVec4()));
            break;
        }
        case Prop::MaterialColor: {
            auto m = t.extra->material.lock();
            m->color = Color::FromVec4(masked(m->color.ToVec4()));
            break;
        }
        case Prop::ImageFill: As<Image>(live.component)->fillAmount = v.x; break;
        case Prop::Value:
            if (t.extra && t.extra->setter) t.extra->setter(v.x);
            break;
        case Prop::Sequence: break;
    }
}

// Fixes the start and the goal when the tween first runs. It must take effect once: a second time
// would add a relative offset again, and would read the quaternion now in to as Euler angles.
void Tweens::Capture(Tween& t, const Live& live) {
    if (t.captured) return;
    t.captured = true;
    if (t.prop == Prop::Value || t.prop == Prop::Sequence) return;   // `to` is the goal
    t.from = Read(t, live);
    if (t.prop == Prop::Rotation || t.prop == Prop::LocalRotation) {
        Quat goal = EulerToQuat(Vec3(t.to));
        // With the start on the left, the turn is made about the object's own axes.
        if (t.relative) goal = ToQuat(t.from) * goal;
        t.to = FromQuat(goal);
        return;
    }
    if (t.relative) t.to += t.from;
}

float Tweens::TotalLength(const Tween& t) const {
    const float one = t.duration;
    return t.loops < 0 ? INFINITY : one * static_cast<float>(t.loops);
}

// time counts from the end of the delay over all loops. With a duration of 2 and 3 loops, time 5
// falls in loop 2 at local 1, so u is 0.5.
void Tweens::Apply(Tween& t, const Live& live, float time) {
    const float one = t.duration;
    int loop = 0;
    float local = time;
    if (one > 0) {
        loop = static_cast<int>(std::floor(time / one));
        // With the same numbers, time 6 gives loop 3, past the last; it is held at the end of loop
        // 2 instead of the start of another.
        if (t.loops >= 0 && loop >= t.loops) loop = t.loops - 1, local = one;
        else local = time - static_cast<float>(loop) * one;
    } else {
        local = 0;
        loop = t.loops > 0 ? t.loops - 1 : 0;
    }
    float u = one > 0 ? local / one : 1.f;
    // Odd loops run backward, so two Yoyo loops end at the start value.
    if (t.loopType == LoopType::Yoyo && (loop % 2) == 1) u = 1 - u;

    if (t.prop == Prop::Sequence) {
        if (!t.extra) return;
        const float at = u * one;
        for (const Item& item : t.extra->items) {
            Tween* child = Find(item.id);
            if (!child) continue;
            // A child not yet reached leaves its target untouched. One already captured is still
            // written when the sequence runs backward or starts over, with its time clamped to 0.
            if (at < item.start && !child->captured) continue;
            Live target;
            if (!Resolve(*child, target)) continue;
            // Captured when first reached, so a child starts from where earlier children left the
            // same target.
            Capture(*child, target);
            // For a child with start 1 and length 2, an at of 1.5 becomes its time 0.5, and an at
            // of 4 is clamped to 2.
            const float len = TotalLength(*child);
            Apply(*child, target, u >= 1 ? len : std::clamp(at - item.start, 0.f, len));   // the end lands exactly
        }
        for (Callback& cb : t.extra->callbacks)
            if (!cb.done && at >= cb.at) {
                // Set before the call and not cleared by later loops, so the callback fires once
                // in the sequence's life.
                cb.done = true;
                if (cb.fn) cb.fn();
            }
        return;
    }
    const float e = EaseValue(t.ease, u);
    Vec4 from = t.from, to = t.to;
    if (t.loopType == LoopType::Incremental && loop > 0) {
        // Each loop starts where the one before ended: for a tween from 0 to 10, loop 2 runs from
        // 20 to 30.
        from += (t.to - t.from) * static_cast<float>(loop);
        to += (t.to - t.from) * static_cast<float>(loop);
    }
    if (t.prop == Prop::Rotation || t.prop == Prop::LocalRotation) {
        Write(t, live, FromQuat(glm::slerp(ToQuat(from), ToQuat(to), e)));
        return;
    }
    Vec4 v = e == 1.f ? to : from + (to - from) * e;   // the goal itself, not a rounding of it
    if (t.prop == Prop::Jump) {
        // Hops on y over a straight path; each hop is a parabola of the given height.
        const float hop = u * static_cast<float>(t.extra->jumps);
        const float f = hop - std::floor(hop);
        // The path follows u, not the eased e. With two jumps, u = 0.25 gives hop 0.5 and f 0.5,
        // so 4 * f * (1 - f) is 1 and y is raised by the full jumpPower.
        v = from + (to - from) * u;
        if (u < 1) v.y += t.extra->jumpPower * 4 * f * (1 - f);
    }
    Write(t, live, v);
}

// Returns whether the tween goes on. alive tells a dead target from a tween that has run its
// length, since Advance calls back just for the second.
inline bool Tweens::Step(Tween& t, float dt, bool& alive) {   // inline: the tween pass is hot and calls it once
    Live live;
    alive = Resolve(t, live);
    // Tested before paused, so a paused tween whose target is dead is still removed.
    if (!alive) return false;
    if (t.paused) return true;
    if (t.delayLeft > 0) {
        t.delayLeft -= dt;
        if (t.delayLeft > 0) return true;
        // The part of the frame beyond the delay counts: with 0.1 left and a dt of 0.25, the tween
        // starts with 0.15.
        dt = -t.delayLeft;
        t.delayLeft = 0;
    }
    Capture(t, live);
    t.elapsed += dt;
    const float total = TotalLength(t);
    Apply(t, live, std::min(t.elapsed, total));
    return t.elapsed < total;
}

void Tweens::Release(Tween& t) {
    // A tween killed from its own setter may come here twice; the second time its id finds
    // nothing.
    if (!Find(t.self)) return;
    if (t.extra)
        for (const Item& item : t.extra->items)
            if (Tween* child = Find(item.id)) Release(*child);
    pool_.Erase(t.self);
    if (Extra* x = t.extra.get()) {   // kept for the slot's next tween to drop: a callback may be running
        x->onComplete = nullptr;
        x->setter = nullptr;
        x->items.clear();
        x->callbacks.clear();
    }
}

void Tweens::Finish(Tween& t, bool complete, bool callback) {
    if (Live live; complete && Resolve(t, live)) {
        t.delayLeft = 0;
        Capture(t, live);
        const float one = t.duration;
        // An endless tween has no last loop, so the next multiple of its duration is taken: 5
        // seconds into loops of 2 gives (2 + 1) * 2 = 6. The 1e-6 keeps a zero duration out of the
        // division.
        const float end = t.loops < 0 ? (std::floor(t.elapsed / std::max(one, 1e-6f)) + 1) * one : TotalLength(t);
        Apply(t, live, end);
    }
    // Moved out first, because Release clears it.
    auto done = callback && t.extra ? std::move(t.extra->onComplete) : std::function<void()>{};
    Release(t);
    if (done) done();   // last: it may start new tweens
}

void Tweens::Advance(float dt) {
    // Fixed before the pass, so tweens that callbacks add in new slots wait for the next Advance.
    const size_t count = pool_.SlotCount();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = pool_.AtSlot(i);
        // Children get their time from the sequence's Apply; stepping them here would move them
        // twice.
        if (!t || t->inSequence) continue;
        bool alive = false;
        if (Step(*t, dt, alive)) continue;
        Finish(*t, false, alive && TargetAlive(*t));   // a dead target ends quietly, even one its last step ended
    }
}

// Ends the matching top-level tweens and counts them. A sequence's children are not matched, since
// they are released with their sequence; to stop one, kill the sequence or the child's own id.
template <class Match>
int Tweens::KillWhere(Match match, bool complete) {
    int n = 0;
    for (size_t i = 0; i < pool_.SlotCount(); ++i) {   // by slot: a completion may start new tweens
        Tween* t = pool_.AtSlot(i);
        if (!t || t->inSequence || !match(*t)) continue;
        Finish(*t, complete, complete);
        ++n;
    }
    return n;
}

int Tweens::Kill(const Object& target, bool complete) {
    const Handle h = target.SlotHandle();
    return KillWhere([h](const Tween& t) { return t.object == h; }, complete);
}

int Tweens::Kill(const Component& target, bool complete) {
    const Handle h = target.SlotHandle();
    return KillWhere([h](const Tween& t) { return t.component == h; }, complete);
}

int Tweens::Kill(const Material& target, bool complete) {
    return KillWhere([&target](const Tween& t) { return t.extra && t.extra->materialKey == &target; }, complete);
}

void Tweens::Kill(TweenId id, bool complete) {
    // Unlike the overloads that take a target, this also reaches a sequence's child; the sequence
    // then finds nothing under that id and passes it over.
    if (Tween* t = Find(id)) Finish(*t, complete, complete);
}

int Tweens::Pause(const Object& target, bool pause) {
    const Handle h = target.SlotHandle();
    int n = 0;
    for (size_t i = 0; i < pool_.SlotCount(); ++i)
        if (Tween* t = pool_.AtSlot(i); t && t->object == h) t->paused = pause, ++n;
    return n;
}

void Tweens::Pause(TweenId id, bool pause) {
    if (Tween* t = Find(id)) t->paused = pause;
}

bool Tweens::IsActive(TweenId id) const { return Find(id) != nullptr; }
size_t Tweens::ActiveCount() const { return pool_.Size(); }

// Drops the records without applying end values or running onComplete.
void Tweens::Clear() { pool_.Clear(); }

// ---- Constructors of tweens -------------------------------------------------------------------

TweenRef Tweens::Move(Object& o, Vec3 to, float s, uint8_t m) { return Make(Prop::Position, &o, nullptr, Vec4(to, 0), s, m); }
TweenRef Tweens::LocalMove(Object& o, Vec3 to, float s, uint8_t m) { return Make(Prop::LocalPosition, &o, nullptr, Vec4(to, 0), s, m); }
TweenRef Tweens::AnchorMove(Object& o, Vec2 to, float s, uint8_t m) { return Make(Prop::AnchoredPosition, &o, nullptr, Vec4(to, 0, 0), s, m); }
TweenRef Tweens::Scale(Object& o, Vec3 to, float s, uint8_t m) { return Make(Prop::Scale, &o, nullptr, Vec4(to, 0), s, m); }
TweenRef Tweens::Rotate(Object& o, Vec3 e, float s) { return Make(Prop::Rotation, &o, nullptr, Vec4(e, 0), s, axes::All); }
TweenRef Tweens::LocalRotate(Object& o, Vec3 e, float s) { return Make(Prop::LocalRotation, &o, nullptr, Vec4(e, 0), s, axes::All); }

TweenRef Tweens::Jump(Object& o, Vec3 to, float power, int jumps, float s) {
    TweenRef r = Make(Prop::Jump, &o, nullptr, Vec4(to, 0), s, axes::XYZ);
    Tween* t = Find(r.Id());
    t->More().jumpPower = power;
    t->More().jumps = jumps < 1 ? 1 : jumps;
    t->ease = Ease::Linear;
    return r;
}

TweenRef Tweens::Color(Image& i, ts::Color to, float s) { return Make(Prop::ImageColor, &i.object(), &i, to.ToVec4(), s, axes::All); }
TweenRef Tweens::Color(Text& x, ts::Color to, float s) { return Make(Prop::TextColor, &x.object(), &x, to.ToVec4(), s, axes::All); }
// The mask lets alpha alone through, so other code can change the rest of the colour while the
// fade runs.
TweenRef Tweens::Fade(Image& i, float a, float s) { return Make(Prop::ImageColor, &i.object(), &i, Vec4(0, 0, 0, a), s, axes::W); }
TweenRef Tweens::Fade(Text& x, float a, float s) { return Make(Prop::TextColor, &x.object(), &x, Vec4(0, 0, 0, a), s, axes::W); }
TweenRef Tweens::Fill(Image& i, float amount, float s) { return Make(Prop::ImageFill, &i.object(), &i, Vec4(amount, 0, 0, 0), s, axes::X); }

TweenRef Tweens::Color(const std::shared_ptr<Material>& m, Object& holder, ts::Color to, float s) {
    TweenRef r = Make(Prop::MaterialColor, &holder, nullptr, to.ToVec4(), s, axes::All);
    Tween* t = Find(r.Id());
    t->More().material = m;
    t->More().materialKey = m.get();
    return r;
}

TweenRef Tweens::Value(Object& holder, float from, float to, float s, std::function<void(float)> set) {
    TweenRef r = Make(Prop::Value, &holder, nullptr, Vec4(to, 0, 0, 0), s, axes::X);
    Tween* t = Find(r.Id());
    // There is no property to read the start from, so it is set here and Capture leaves it as it
    // is.
    t->from = Vec4(from, 0, 0, 0);
    t->More().setter = std::move(set);
    return r;
}

TweenRef Tweens::Sequence(Object* holder) {
    TweenRef r = Make(Prop::Sequence, holder, nullptr, Vec4(0), 0, axes::All);
    Tween* t = Find(r.Id());
    t->ownerless = holder == nullptr;
    t->ease = Ease::Linear;
    return r;
}

// ---- TweenRef --------------------------------------------------------------------------------

TweenRef& TweenRef::SetDelay(float s) {
    // A ref without an owner, or whose tween has ended, is ignored here and in the other setters.
    // delay keeps the full value for Insert, while delayLeft counts down.
    if (owner_)
        if (auto* t = owner_->Find(id_)) t->delay = t->delayLeft = s > 0 ? s : 0;
    return *this;
}
TweenRef& TweenRef::SetEase(Ease e) {
    if (owner_)
        if (auto* t = owner_->Find(id_)) t->ease = e;
    return *this;
}
TweenRef& TweenRef::SetLoops(int count, LoopType type) {
    if (owner_)
        if (auto* t = owner_->Find(id_)) {
            // Set loops and delay before adding a tween to a sequence, because Insert reads both
            // once.
            t->loops = count == 0 ? 1 : count;
            t->loopType = type;
        }
    return *this;
}
TweenRef& TweenRef::SetRelative(bool relative) {
    if (owner_)
        if (auto* t = owner_->Find(id_)) t->relative = relative;
    return *this;
}
TweenRef& TweenRef::OnComplete(std::function<void()> fn) {
    if (owner_)
        if (auto* t = owner_->Find(id_)) t->More().onComplete = std::move(fn);
    return *this;
}
bool TweenRef::IsActive() const { return owner_ && owner_->IsActive(id_); }

TweenRef& TweenRef::Insert(float at, TweenRef child) {
    if (!owner_) return *this;
    auto* seq = owner_->Find(id_);
    auto* c = owner_->Find(child.Id());
    if (!seq || !c || seq->prop != Tweens::Prop::Sequence || c == seq) return *this;
    c->inSequence = true;
    const float len = owner_->TotalLength(*c);
    // A child with delay 0.5 and duration 2, inserted at 1, starts at 1.5 and stretches the
    // sequence to at least 3.5. The delay has to go into the start, because Step, which counts
    // delays down, does not run for children.
    seq->More().items.push_back({child.Id(), at + c->delay});
    // An endless child adds just its start, as the sequence's duration would otherwise be
    // infinite.
    seq->duration = std::max(seq->duration, at + c->delay + (std::isinf(len) ? 0.f : len));
    return *this;
}
TweenRef& TweenRef::Append(TweenRef child) {
    auto* seq = owner_ ? owner_->Find(id_) : nullptr;
    if (!seq) return *this;
    // Read before Insert stretches it. Appending 2 seconds and then joining 3 runs both from 0,
    // and the next Append starts at 3.
    const float at = seq->duration;
    seq->More().seqLastStart = at;
    return Insert(at, child);
}
TweenRef& TweenRef::Join(TweenRef child) {
    auto* seq = owner_ ? owner_->Find(id_) : nullptr;
    if (!seq) return *this;
    return Insert(seq->More().seqLastStart, child);
}
TweenRef& TweenRef::AppendInterval(float s) {
    // seqLastStart stays as it was, so a Join after an interval still starts with the last
    // appended child.
    if (auto* seq = owner_ ? owner_->Find(id_) : nullptr) seq->duration += s > 0 ? s : 0;
    return *this;
}
TweenRef& TweenRef::AppendCallback(std::function<void()> fn) {
    // Fires at the length reached so far: after 2 seconds of children and an interval of 1, at 3.
    if (auto* seq = owner_ ? owner_->Find(id_) : nullptr) seq->More().callbacks.push_back({seq->duration, std::move(fn), false});
    return *this;
}

}  // namespace ts
