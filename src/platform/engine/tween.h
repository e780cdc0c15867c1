#pragma once
// Tweens: a value of an object moves toward a goal over time. A tween holds its target by handle
// and ends quietly when the target is destroyed.
//
//   Engine::Get().tweens.Scale(obj, {1, 1, 1}, 0.5f).SetEase(Ease::OutExpo).OnComplete([] { ... });
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

#include <functional>
#include <memory>
#include <vector>

namespace ts {

class Object;
class Component;
class Image;
class Text;
struct Material;

enum class Ease : uint8_t {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce
};
float EaseValue(Ease ease, float t);      // t in [0, 1]; 0 -> 0 and 1 -> 1 for every ease

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

namespace axes {
constexpr uint8_t X = 1, Y = 2, Z = 4, W = 8, XY = 3, XYZ = 7, All = 15;
}

struct TweenSlotTag;
using TweenId = SlotId<TweenSlotTag>;   // empty once the tween ends, and in any other engine

class Tweens;

// Options of a tween or sequence; each call does nothing once the tween has ended.
class TweenRef {
public:
    TweenRef() = default;
    TweenRef(Tweens* owner, TweenId id) : owner_(owner), id_(id) {}
    TweenRef& SetDelay(float seconds);
    TweenRef& SetEase(Ease ease);
    TweenRef& SetLoops(int count, LoopType type = LoopType::Restart);   // -1 loops forever
    TweenRef& SetRelative(bool relative = true);                        // the goal is an offset from the start
    TweenRef& OnComplete(std::function<void()> fn);
    // Sequences.
    TweenRef& Append(TweenRef tween);                 // after everything so far
    TweenRef& Join(TweenRef tween);                   // with the last appended
    TweenRef& Insert(float at, TweenRef tween);
    TweenRef& AppendInterval(float seconds);
    TweenRef& AppendCallback(std::function<void()> fn);
    TweenId Id() const { return id_; }
    bool IsActive() const;

private:
    Tweens* owner_ = nullptr;
    TweenId id_;
};

class Tweens {
public:
    Tweens();
    ~Tweens();

    TweenRef Move(Object& o, Vec3 to, float seconds, uint8_t axisMask = axes::XYZ);          // world position
    TweenRef LocalMove(Object& o, Vec3 to, float seconds, uint8_t axisMask = axes::XYZ);     // local position (UI: pivot)
    TweenRef AnchorMove(Object& o, Vec2 to, float seconds, uint8_t axisMask = axes::XY);     // anchored position of a UI object
    TweenRef Scale(Object& o, Vec3 to, float seconds, uint8_t axisMask = axes::XYZ);         // local scale
    TweenRef Rotate(Object& o, Vec3 euler, float seconds);                                   // world rotation, shortest way
    TweenRef LocalRotate(Object& o, Vec3 euler, float seconds);
    TweenRef Jump(Object& o, Vec3 to, float power, int jumps, float seconds);                // local position with hops (UI: anchored)
    TweenRef Color(Image& image, ts::Color to, float seconds);
    TweenRef Color(Text& text, ts::Color to, float seconds);
    TweenRef Color(const std::shared_ptr<Material>& material, Object& holder, ts::Color to, float seconds);
    TweenRef Fade(Image& image, float alpha, float seconds);
    TweenRef Fade(Text& text, float alpha, float seconds);
    TweenRef Fill(Image& image, float amount, float seconds);
    TweenRef Value(Object& holder, float from, float to, float seconds, std::function<void(float)> set);
    TweenRef Sequence(Object* holder = nullptr);       // holder: killed with it; none: lives until done

    int Kill(const Object& target, bool complete = false);        // every tween on the object or its components
    int Kill(const Component& target, bool complete = false);
    int Kill(const Material& target, bool complete = false);
    void Kill(TweenId id, bool complete = false);
    int Complete(const Object& target) { return Kill(target, true); }
    int Pause(const Object& target, bool pause = true);
    void Pause(TweenId id, bool pause = true);
    bool IsActive(TweenId id) const;
    size_t ActiveCount() const;
    void Clear();

    void Advance(float dt);                 // the tween phase of a frame

private:
    friend class TweenRef;
    struct Tween;
    struct Extra;
    struct Live;
    struct Item { TweenId id; float start; };
    struct Callback { float at; std::function<void()> fn; bool done; };
    enum class Prop : uint8_t;

    TweenRef Make(Prop prop, Object* o, const Component* c, Vec4 to, float seconds, uint8_t mask);
    Tween* Find(TweenId id);
    const Tween* Find(TweenId id) const;
    bool Resolve(const Tween& t, Live& live) const;   // false when a target is gone
    bool TargetAlive(const Tween& t) const;
    Vec4 Read(const Tween& t, const Live& live) const;
    void Write(Tween& t, const Live& live, const Vec4& v);
    void Capture(Tween& t, const Live& live);
    void Apply(Tween& t, const Live& live, float elapsedInTween);
    float TotalLength(const Tween& t) const;
    bool Step(Tween& t, float dt, bool& alive);     // false when it ended; alive: its target still is
    void Finish(Tween& t, bool complete, bool callback);
    void Release(Tween& t);
    template <class Match> int KillWhere(Match match, bool complete);

    SlotMap<Tween, TweenSlotTag> pool_;
};

}  // namespace ts
