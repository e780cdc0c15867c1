#pragma once
// VexaTransformTween: moves, turns or scales its own object toward a goal over a given time, on
// five independent channels: 0 world position, 1 world Euler angles, 2 local scale, 3 local
// position, 4 local Euler angles. Each frame covers its share of the distance left over the time
// left, so a channel reaches its goal exactly when its time runs out.
#include "platform/engine/engine.h"

#include <array>

namespace ts {

class VexaTransformTween : public Component {
public:
    static constexpr int kPosition = 0, kRotation = 1, kScale = 2, kLocalPosition = 3, kLocalRotation = 4;
    struct Channel {
        Vec3 goal{0, 0, 0};
        float remaining = 0;             // seconds
        bool active = false;
    };

    Ref<Object> target;                  // set to the own object when the component starts
    float angleWrapThreshold = 250;      // degrees; turns longer than this take the short way
    std::array<Channel, 5> channels{};

    bool MoveTo(Vec3 goal, float seconds) { return StartChannel(kPosition, goal, seconds); }
    bool RotateTo(Vec3 goal, float seconds) { return StartChannel(kRotation, goal, seconds); }
    bool ScaleTo(Vec3 goal, float seconds) { return StartChannel(kScale, goal, seconds); }
    bool LocalMoveTo(Vec3 goal, float seconds) { return StartChannel(kLocalPosition, goal, seconds); }
    bool LocalRotateTo(Vec3 goal, float seconds) { return StartChannel(kLocalRotation, goal, seconds); }
    bool StartChannel(int k, Vec3 goal, float seconds);   // false when refused

    void Start() override;
    void Update() override;

    Vec3 UnwrapAngles(Vec3 current, Vec3 goal) const;   // the goal moved by 360 toward the current angle

private:
    Vec3 Read(const Object& o, int k) const;
    static void Write(Object& o, int k, Vec3 v);
};

}  // namespace ts
