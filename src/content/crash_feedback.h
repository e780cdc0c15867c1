#pragma once
// A crash as the player sees it: the explosion's two bursts take the wall's and the stick's
// colours, the camera shakes for a moment and the screen flashes. With reduced motion the camera
// stays still and the flash is faint. Both effects are on the explosion, which the play makes at
// the stick when it crashes.
#include "content/play_look.h"
#include "platform/engine/engine.h"

namespace ts {

inline constexpr const char* kCrashFlashName = "CrashFlash";   // the full-screen image the flash lights

class CrashFeedback : public Component {
public:
    Ref<ParticleSystem> wallBits, stickBits;
    float shakeSeconds = 0.45f;
    float shakeAmplitude = 0.45f;          // world units at the start, easing to nothing
    float flashAlpha = 0.6f, reducedFlashAlpha = 0.18f;
    float flashSeconds = 0.4f;

    void Start() override;

private:
    void Colour();
    void Flash(bool reduced);
    Routine Shake(Ref<Object> camera);
};

// The overlay the flash lights, under the play's interface; shown only while it flashes.
Object& BuildCrashFlash(World& world);

}  // namespace ts
