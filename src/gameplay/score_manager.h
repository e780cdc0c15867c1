#pragma once
// The score of the running attempt, the all-time best ("HIGHSCORE") and the best since the app
// started. Persistent: one for the whole run.
#include "platform/engine/engine.h"
#include "services/static_state.h"

#include <functional>

namespace ts {

class ScoreManager : public Component {
public:
    struct Statics {
        Ref<ScoreManager> Instance;
        std::function<void(int)> onScoreChanged = [](int) {};   // the play controller listens
        std::function<void(int)> onBestChanged = [](int) {};
    };
    static inline StaticState<Statics> statics{"ScoreManager"};
    static inline Ref<ScoreManager>& Instance = statics.value.Instance;
    static inline std::function<void(int)>& onScoreChanged = statics.value.onScoreChanged;
    static inline std::function<void(int)>& onBestChanged = statics.value.onBestChanged;

    int score = 0;                   // dots collected in this attempt
    int bestScore = 0;               // all-time best, mirrors "HIGHSCORE"
    int bestAtStart = 0;             // bestScore when the attempt started
    int launchBest = 0;              // best since the app started; never saved
    int launchBestAtStart = 0;       // launchBest when the attempt started

    void ResetCounters();            // a new attempt
    void AddScore(int n);            // a new best is saved at once, point by point

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace ts
