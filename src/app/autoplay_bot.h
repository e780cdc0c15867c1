#pragma once
// The autoplay bot: plays the main scene with nothing but taps. Every frame it predicts, from
// the cells' positions and states, when the stick would touch a wall if it kept its direction and
// if it turned, and taps when turning is safer; when both ways are clear it turns toward dots.
// It lives on a kept object created before the scene, so it updates (and taps) before the play
// code reads the input of the frame.
#include "platform/engine/engine.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ts {

class BlockManager;
class PlayerController;
class MainController;

struct AttemptResult {
    int world = 0, level = 0, score = 0;
    float seconds = 0;               // from the first tap to the end
    bool success = false;
};

std::string AttemptLine(int number, const AttemptResult& r);   // "attempt 1: world 1 level 1 score 12 seconds 8.35 result crash"
std::string SummaryLine(const std::vector<AttemptResult>& results);

class AutoplayBot : public Component {
public:
    static constexpr float kNever = std::numeric_limits<float>::infinity();

    // Settings.
    int attempts = 1;                // 0: keep playing (attract mode)
    int world = -1, level = -1;      // chosen before every attempt as the selection scenes would; -1 keeps the saved choice
    float horizon = 1.2f;            // seconds of look-ahead for walls
    float dotHorizon = 1.4f;         // seconds of look-ahead when choosing a way toward dots
    float sampleStep = 0.05f;        // seconds between predicted positions
    float safetyMargin = 0.12f;      // added to the stick's contact radius
    float startDelay = 0.3f;         // a human pause before the first tap
    float giveUpSeconds = 300;       // stops steering after this long (endless levels)

    std::vector<AttemptResult> results;
    std::function<void(int number, const AttemptResult&)> onAttemptEnd;
    bool Finished() const { return phase_ == Phase::Done; }

    // Prediction (also for tests): seconds until the stick would first touch a wall holding this
    // direction (+1 / -1) from now, or kNever within `seconds`. With `turnAt` the stick turns
    // once, that many seconds from now.
    float TimeToWall(int direction, float seconds, float turnAt = kNever);
    int DotsAhead(int direction, float seconds) const;   // dots the stick would pass

    void Update() override;
    void ChooseWorld() const;           // "World" (and "WorldMax"), as the world selection writes them
    void ChooseWorldAndLevel() const;   // and the world's record: needs the started services

private:
    enum class Phase { WaitScene, WaitBuilt, Playing, WaitEnd, Done };
    void BeginAttempt(MainController& mc, PlayerController& play);
    void Steer(const PlayerController& play);
    void FinishAttempt(const PlayerController& play);
    void Tap();
    bool CollectCandidates(float seconds);      // the cells that may show a wall near the path soon
    float Survival(int direction, float seconds, float turnAt) const;
    float BestSurvival(int direction);          // holding, or turning once later

    struct Candidate;
    std::vector<Candidate> candidates_;
    Vec3 contactCenter_{0};
    float contactRadius_ = 0;

    Phase phase_ = Phase::WaitScene;
    bool pressed_ = false;
    double phaseStart_ = 0, runStart_ = 0, runEnd_ = 0, lastTurn_ = -1;
};

}  // namespace ts

namespace ts {

struct AutoplayRun {
    int attempts = 1;
    int world = -1, level = -1;
    uint64_t seed = 1;
    std::string dataDirectory;       // empty: a scratch folder, so a player's progress is never touched
    bool developerMode = false;
};

// Headless: plays the attempts, prints one line per attempt and a summary; returns the exit code.
int RunAutoplayHeadless(const AutoplayRun& run);
// A running game (the window's attract mode): the bot plays the main scene until the app quits.
void StartAttractMode(Engine& engine, int world, int level);
std::string AutoplayScratchDirectory(uint64_t seed);   // a fresh folder under the temp directory
// The kept bot object, made before the main scene so it taps before the play code reads input.
AutoplayBot& AddAutoplayBot(Engine& engine);

}  // namespace ts
