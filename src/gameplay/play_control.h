#pragma once
// PlayControl: what the main scene's screens and buttons ask of the play. PlayerController is the
// one implementation; the screens include this header, never the controller's. It also holds the
// play statics (world, level, target, ...), which live across scene loads.
#include "platform/engine/engine.h"

namespace ts {

class PlayControl : public Component {
public:
    static constexpr int kLastLevel = 100;

    // Play statics: they live across scene loads.
    static inline int currentWorld = 0, currentLevel = 0, maxLevel = 0, frontierAttempts = 0;
    static inline int worldMax = 0;
    static inline int targetCount = 0;                  // dots for success; 0 endless
    static inline int hintUsed = 0;                     // a skip hint was used while the app runs
    static inline int nextStickPrice = 100;             // price of the first locked stick

    int isTwoPlayer = 0;                                // set by the two-player buttons, cleared by the home flow
    int succeeded = 0;                                  // this attempt reached its target
    // Scene objects (designer) the screens tint with the palette.
    Ref<Image> backgroundImage;
    Ref<Camera> sceneCamera;

    bool Solo() const { return isTwoPlayer == 0; }

    virtual void StartAttempt() = 0;                    // refused while playing or while start is not allowed
    virtual void ContinueAttempt() = 0;                 // refused while playing
    virtual bool CanContinueWithCoins() const = 0;
    virtual void MarkStartHint() = 0;                   // a restart shows "tap to start" again
    virtual void ShieldAfterPause() = 0;                // coming back to running play must not cost the attempt
    virtual void UseHint() = 0;                         // the hint button
    virtual void BuyHints() = 0;                        // hint panel: coins for hints
    virtual void WatchVideoForHints() = 0;              // hint panel: a video for hints
};

}  // namespace ts
