#pragma once
// The autoplay bot: plays the main scene with nothing but taps. Every frame it predicts, from
// the cells' positions and states, when the stick would touch a wall if it kept its direction and
// if it turned, and taps when turning is safer; when both ways are clear it turns toward dots.
// Each frame's decision predicts both ways' paths once; every question it asks reads them.
// The spin and the walls' growth come from the play's own motion rules (gameplay/motion_rules.h),
// so a tuning change of the play reaches the bot's predictions too.
// It lives on a kept object created before the scene, so it updates (and taps) before the play
// code reads the input of the frame.
#include "platform/engine/engine.h"

#include <array>
#include <cstdint>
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
    int DotsAhead(int direction, float seconds);   // dots the stick would pass

    void Update() override;
    void ChooseWorld() const;           // "World" (and "WorldMax"), as the world selection writes them
    void ChooseWorldAndLevel() const;   // and the world's record: needs the started services

private:
    static constexpr int kMaxSamples = 96;
    enum class Phase { WaitScene, WaitBuilt, Playing, WaitEnd, Done };
    void BeginAttempt(MainController& mc, PlayerController& play);
    void Steer(const PlayerController& play);
    void FinishAttempt(const PlayerController& play);
    void Tap();
    bool Prepare(float seconds);                 // candidates, their index and both ways' paths, once per decision
    bool CollectCandidates(float seconds);      // the cells that may show a wall near the path soon
    void IndexCandidates(float reach);
    size_t BucketOf(int k, float key) const;   // along the index's k-th axis
    bool AnyTouches(float t, Vec3 stick, float reach) const;
    int DotsAlong(int direction, float seconds);   // on the paths of the current decision
    void PredictPaths(const PlayerController& play, float seconds);
    float Survival(int direction, float seconds, float turnAt);
    float BestSurvival(int direction);          // holding, or turning once later

    // One way's predicted samples for the current decision, holding its direction.
    struct Path {
        int n = 0;
        std::array<float, kMaxSamples> clock{};   // the predictor's running time, which decides a turn
        std::array<Quat, kMaxSamples> turn{};     // the container's rotation at each sample
        std::array<Vec3, kMaxSamples> at{};       // the stick's contact centre in container space
        Quat step{1, 0, 0, 0};                    // one sample's rotation holding this way
        int firstTouch = -2;                      // sample of the first touch holding; -1 none, -2 not yet known
    };
    Path& PathOf(int direction) { return paths_[direction > 0 ? 0 : 1]; }
    int FirstTouchHolding(Path& path, float reach, float shieldLeft);
    float ShieldLeft() const;

    struct Candidate;
    std::vector<Candidate> candidates_;
    std::vector<uint32_t> bucketStart_, bucketFill_, byBucket_;   // candidates bucketed on two axes of container space
    int indexAxis_[2] = {0, 1};
    size_t indexBuckets_[2] = {1, 1};
    float indexMin_[2] = {0, 0}, indexWidth_[2] = {1, 1}, indexReach_ = 0;
    std::array<Path, 2> paths_;
    Quat pathStart_{1, 0, 0, 0};
    Vec3 pathOffset_{0};                             // the stick's contact centre from the container's origin, in world space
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
