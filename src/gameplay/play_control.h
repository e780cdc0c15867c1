#pragma once
// PlayControl: what the main scene's screens and buttons ask of the play. PlayerController is the
// one implementation; the screens include this header, never the controller's. It also holds the
// play statics (world, level, target, ...), which live across scene loads.
#include "platform/engine/engine.h"
#include "services/static_state.h"

namespace ts {

class PlayControl : public Component {
public:
    static constexpr int kLastLevel = 100;

    // Play statics: they live across scene loads.
    struct Statics {
        int currentWorld = 0, currentLevel = 0, maxLevel = 0, frontierAttempts = 0;
        int worldMax = 0;
        int targetCount = 0;                            // dots for success; 0 endless
        int hintUsed = 0;                               // a skip hint was used while the app runs
        int nextStickPrice = 100;                       // price of the first locked stick
    };
    static inline StaticState<Statics> statics{"PlayControl"};
    static inline int& currentWorld = statics.value.currentWorld;
    static inline int& currentLevel = statics.value.currentLevel;
    static inline int& maxLevel = statics.value.maxLevel;
    static inline int& frontierAttempts = statics.value.frontierAttempts;
    static inline int& worldMax = statics.value.worldMax;
    static inline int& targetCount = statics.value.targetCount;
    static inline int& hintUsed = statics.value.hintUsed;
    static inline int& nextStickPrice = statics.value.nextStickPrice;

    int isTwoPlayer = 0;                                // set by the two-player buttons, cleared by the home flow
    int succeeded = 0;                                  // this attempt reached its target
    // Scene objects (designer) the screens tint with the palette.
    Ref<Image> backgroundImage;
    Ref<Camera> sceneCamera;

    bool Solo() const { return isTwoPlayer == 0; }

    virtual void StartAttempt() = 0;                    // refused while playing or while start is not allowed
    virtual void ContinueAttempt() = 0;                 // refused while playing
    virtual bool CanContinueWithCoins() const = 0;
    virtual bool ContinueWouldBeGranted() const = 0;    // ContinueAttempt would not refuse now
    virtual bool CoinContinueNeedsSecondStick() const = 0;   // the coin continue waits for a second stick
    virtual void ShowStickAtHome() = 0;                 // the chosen stick stands on the ball between attempts
    virtual void MarkStartHint() = 0;                   // a restart shows "tap to start" again
    virtual void KeepStartTap() = 0;                    // the attempt starts as soon as its level is built
    virtual void ShieldAfterPause() = 0;                // coming back to running play must not cost the attempt
    virtual void UseHint() = 0;                         // the hint button
    virtual void BuyHints() = 0;                        // hint panel: coins for hints
    virtual void WatchVideoForHints() = 0;              // hint panel: a video for hints
    virtual bool CanWatchLast() const = 0;              // a finished attempt of this scene can be watched
    virtual void WatchLast() = 0;                       // the result panel's Watch: it plays again
    virtual bool Watching() const = 0;                  // an attempt on the screen is a replay: it earns and saves nothing
};

}  // namespace ts
