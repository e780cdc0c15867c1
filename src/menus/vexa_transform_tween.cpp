// Moving, turning and scaling an object toward its goals on five channels.
#include "menus/vexa_transform_tween.h"

#include <cmath>

namespace ts {

// While target is empty, StartChannel refuses and Update does nothing.
void VexaTransformTween::Start() { target = &object(); }

Vec3 VexaTransformTween::Read(const Object& o, int k) const {
    switch (k) {
        case kPosition: return o.transform.Position();
        case kRotation: return o.transform.EulerAngles();
        case kScale: return o.transform.LocalScale();
        case kLocalPosition: return o.transform.LocalPosition();
        default: return o.transform.LocalEulerAngles();
    }
}

void VexaTransformTween::Write(Object& o, int k, Vec3 v) {
    switch (k) {
        case kPosition: o.transform.SetPosition(v); break;
        case kRotation: o.transform.SetEulerAngles(v); break;
        case kScale: o.transform.SetLocalScale(v); break;
        case kLocalPosition: o.transform.SetLocalPosition(v); break;
        default: o.transform.SetLocalEulerAngles(v); break;
    }
}

bool VexaTransformTween::StartChannel(int k, Vec3 goal, float seconds) {
    Object* o = target.get();
    if (!o || k < 0 || k >= static_cast<int>(channels.size())) return false;
    Channel& c = channels[static_cast<size_t>(k)];
    // Asking for the same goal again, even every frame, does not lengthen the running move.
    if (c.active && c.goal == goal) return false;
    // Already at the goal: nothing starts, and a channel moving toward another goal carries on
    // with it.
    if (Read(*o, k) == goal) return false;
    // With 0.5 s left, a new goal given 1 s is reached in 1.5 s.
    c.remaining += seconds;   // time already left stays and adds up
    c.goal = goal;
    c.active = true;
    return true;
}

Vec3 VexaTransformTween::UnwrapAngles(Vec3 current, Vec3 goal) const {
    if (angleWrapThreshold <= 0) return goal;
    // From 350 to 10 the difference is 340, so the goal becomes 370 and the turn is 20 degrees
    // forward. A turn of 200 stays below the default threshold and is made as given.
    for (int i = 0; i < 3; ++i)
        if (std::abs(current[i] - goal[i]) >= angleWrapThreshold) goal[i] += current[i] < goal[i] ? -360.f : 360.f;
    return goal;
}

void VexaTransformTween::Update() {
    Object* o = target.get();
    if (!o) return;
    const float dt = GameTime().Delta();
    // Channels run in number order, each reading what earlier ones wrote; with 0 and 3 both
    // active, the local position is written last.
    for (int k = 0; k < static_cast<int>(channels.size()); ++k) {
        Channel& c = channels[static_cast<size_t>(k)];
        if (!c.active) continue;
        float fraction = 1;
        // Also takes a channel with no time left, which keeps the division below from having a
        // zero divisor; the fraction stays 1 and the step lands on the goal.
        if (dt >= c.remaining) {
            c.remaining = 0;
            c.active = false;
        } else {
            // With 1 s left and frames of 0.25 s, the first covers a quarter of the way and the
            // next 0.25 / 0.75, a third of the rest, which is again a quarter of the whole.
            fraction = dt / c.remaining;
            c.remaining -= dt;
        }
        const Vec3 current = Read(*o, k);
        Vec3 goal = c.goal;
        if (k == kRotation || k == kLocalRotation) goal = UnwrapAngles(current, goal);
        Write(*o, k, current + (goal - current) * fraction);
    }
}

}  // namespace ts
