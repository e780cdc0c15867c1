/*
 * Drives the main scene by simulated taps and runs it for the headless and attract modes. Update
 * steps through the phases of an attempt, and while one is being played Steer asks Prepare for
 * fresh predictions, compares keeping the direction with turning, and presses the pointer when
 * turning wins. Prepare collects the cells that may show a wall, buckets them and samples both
 * ways' rotations; Survival and DotsAlong then read those shared members, so they are valid only
 * after a Prepare for the current frame. Predictions work in container space: the stick stays put
 * in the world while the container turns, so the stick's contact point is what moves among the
 * cells. The run functions at the end register the scene, add the bot before loading it, and
 * report the results.
 */
#include "app/autoplay_bot.h"

#include "content/game_content.h"
#include "content/play_content.h"
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/motion_rules.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "platform/headless/headless_game.h"
#include "platform/store/key_value_store.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace ts {
namespace {

constexpr float kTurnPause = 0.35f;       // seconds between turns made only for dots
constexpr float kEndWait = 6;             // longest wait for the end of an attempt to settle

// Where the stick's contact sphere is, in world space.
struct Contact {
    Vec3 center{0};
    float radius = 0;
};

// Takes the first live collider on the stick that detects contacts. When there is none it returns
// false and leaves `out` unchanged.
bool StickContact(const PlayerController& play, Contact& out) {
    const Object* stick = play.stick.get();
    if (!stick) return false;
    for (const auto& c : stick->Components()) {
        const auto* col = dynamic_cast<const Collider*>(c.get());
        if (!col || !col->detectsContacts || !col->IsAlive()) continue;
        const Vec3 s = col->transform().LossyScale();
        out.center = col->transform().TransformPoint(col->center);
        // A sphere can't follow uneven scaling, so the largest axis counts: radius 0.5 under scale
        // (1, -2, 1) becomes 1.0.
        out.radius = col->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        return true;
    }
    return false;
}

// Squared distance from a point (in the cell's frame) to an axis-aligned box.
float BoxDistanceSq(Vec3 p, Vec3 center, Vec3 half) {
    // Axes on which the point lies within the box contribute 0, so a point inside gives 0. An
    // offset of (3, 0.5, 0) from a box with half size (1, 1, 1) leaves (2, 0, 0), a squared
    // distance of 4.
    const Vec3 d = glm::max(glm::abs(p - center) - half, Vec3(0));
    return glm::dot(d, d);
}

}  // namespace

// A cell that may show a wall near the stick soon, with what its test needs worked out once.
struct AutoplayBot::Candidate {
    // Plain pointers into the scene: the list is rebuilt by each Prepare and must not be read
    // across frames.
    const BlockManager* cell;
    const Object* wall;
    Quat toCell;           // container space to the cell's frame
    Vec3 position;         // in container space
    // `wallOffset` already includes the cell's scale, while `boxCenter` and `boxHalf` are unscaled
    // because the wall's own scale changes with time.
    Vec3 cellScale, wallOffset, boxCenter, boxHalf;
    float extent;          // no part of the wall is farther than this from the cell's origin

    // Tests the stick's sphere against this wall `t` seconds from now, with `stick` in container
    // space. The cheap sphere test comes first, since working out the wall's future scale is
    // needed only for walls near enough.
    bool Touches(float t, Vec3 stick, float reach) const {
        const Vec3 rel = stick - position;
        if (glm::dot(rel, rel) > (extent + reach) * (extent + reach)) return false;
        Vec3 ws;
        if (!motion::WallScaleAfter(cell->cellState, cell->stateTimer, t, wall->transform.LocalScale(), wall->ActiveSelf(), ws))
            return false;
        const Vec3 k = ws * cellScale;
        // The box is tested along the cell's axes, so the stick is turned into the cell's frame
        // first. The half size goes through abs because a negative scale would otherwise give a
        // negative extent.
        return BoxDistanceSq(toCell * rel, wallOffset + boxCenter * k, glm::abs(boxHalf * k)) <= reach * reach;
    }
};

std::string AttemptLine(int number, const AttemptResult& r) {
    return fmt::format("attempt {}: world {} level {} score {} seconds {:.2f} result {}", number, r.world, r.level,
                       r.score, r.seconds, r.success ? "success" : "crash");
}

// Whatever isn't a success counts as crashed. With no results the mean is printed as 0 instead of
// dividing by zero.
std::string SummaryLine(const std::vector<AttemptResult>& results) {
    int won = 0, best = 0;
    float seconds = 0;
    for (const AttemptResult& r : results) {
        won += r.success ? 1 : 0;
        best = std::max(best, r.score);
        seconds += r.seconds;
    }
    const auto n = static_cast<int>(results.size());
    return fmt::format("autoplay: {} attempts, {} won, {} crashed, best score {}, mean seconds {:.2f}", n, won, n - won,
                       best, n > 0 ? seconds / static_cast<float>(n) : 0.f);
}

// Refills `candidates_` and the stick's contact sphere for a look-ahead of `seconds`. False means
// there is no player, container or contact collider; the list is then empty.
bool AutoplayBot::CollectCandidates(float seconds) {
    candidates_.clear();
    // Clearing keeps the capacity, so this reserves on the first call and later decisions reuse
    // the storage.
    if (candidates_.capacity() == 0) candidates_.reserve(512);
    const PlayerController* play = PlayerController::Instance.get();
    Contact contact;
    if (!play || !play->cellContainer || !StickContact(*play, contact)) return false;
    contactCenter_ = contact.center;
    contactRadius_ = contact.radius;
    const Object& container = *play->cellContainer;
    // Undoes the container's position and rotation, giving the stick's place in the space the
    // cells' local positions use.
    const Vec3 here = glm::inverse(container.transform.Rotation()) * (contact.center - container.transform.Position());
    // Degrees per second turned into radians and multiplied by the distance from the centre give
    // units per second. At 90 degrees per second and distance 10 that is about 15.7, so 1.2
    // seconds gives a reach of about 21.8 with the 3 added below.
    const float speed = motion::PlaySpinRate(play->spinVectors[1], play->spinSpeed) * 0.01745329f * glm::length(here);
    const float reach = speed * seconds + 3;   // cells farther never matter
    for (const Ref<BlockManager>& ref : play->cells) {
        const BlockManager* cell = ref.get();
        if (!cell || cell->cellState <= 0) continue;
        // A dot whose timer outlasts the look-ahead is passed over. One with less time left stays
        // in, because a wall may show before the last sample.
        if (cell->cellState == BlockManager::kDot && cell->stateTimer > seconds) continue;
        const Transform& ct = cell->object().transform;
        if (glm::distance(ct.LocalPosition(), here) > reach) continue;
        const Object* wall = cell->wallPart.get();   // looked up once: most cells are turned down before
        if (!wall) continue;
        const Collider* box = wall->Get<Collider>();
        if (!box) continue;
        Candidate c{cell, wall, glm::inverse(ct.LocalRotation()), ct.LocalPosition(), ct.LocalScale(),
                    wall->transform.LocalPosition() * ct.LocalScale(), box->center, box->size.get() * 0.5f, 0};
        // Offset length plus the farthest box corner bounds the wall at any angle. Touches and the
        // bucket widths both rely on this bound: if walls may grow past 1.1 times their size, this
        // factor has to grow too, or real touches get skipped.
        c.extent = glm::length(c.wallOffset) + glm::length((glm::abs(box->center.get()) + c.boxHalf) * c.cellScale) * 1.1f;   // 1.1: the build's out-back overshoot
        candidates_.push_back(c);
    }
    return true;
}

// Candidates bucketed on the two axes of container space they spread most on: a predicted
// sample only looks at the few buckets a touching wall could be in, instead of every wall.
void AutoplayBot::IndexCandidates(float reach) {
    // Sorts candidate indices by bucket into one flat array. `reach` must be at least the one
    // later passed to AnyTouches, since it sets how far around the stick buckets are searched.
    // With no candidates `byBucket_` stays empty, which AnyTouches takes as no touch.
    bucketStart_.clear();
    byBucket_.clear();
    indexReach_ = reach;
    if (candidates_.empty()) return;
    Vec3 lo(candidates_[0].position), hi(lo);
    float extent = 0;
    for (const Candidate& c : candidates_) {
        lo = glm::min(lo, c.position);
        hi = glm::max(hi, c.position);
        extent = std::max(extent, c.extent);
    }
    const Vec3 spread = hi - lo;
    // Finds the axis with the smallest spread, and the other two are indexed. A spread of (10, 2,
    // 8) gives 1, so the buckets lie along x and z.
    const int least = spread.x < spread.y && spread.x < spread.z ? 0 : (spread.y < spread.z ? 1 : 2);
    indexAxis_[0] = least == 0 ? 1 : 0;
    indexAxis_[1] = least == 2 ? 1 : 2;
    // Wider than any candidate's sphere test can pass, with room for rounding: a skipped candidate
    // is one that test would have turned down.
    indexReach_ = (extent + reach) * 1.001f + 1e-4f;
    constexpr float kMaxBuckets = 64;   // per axis
    for (int k = 0; k < 2; ++k) {
        const int a = indexAxis_[k];
        indexMin_[k] = lo[a];
        // A bucket is at least as wide as the search reach, so a query spans few of them, and wide
        // enough to keep the count within the limit. Spread 126 with reach 1.5 gives width 2 and
        // 63 + 1 = 64 buckets. The small constant in the reach keeps the width above zero when all
        // positions coincide.
        indexWidth_[k] = std::max(indexReach_, spread[a] / (kMaxBuckets - 1));
        indexBuckets_[k] = static_cast<size_t>(spread[a] / indexWidth_[k]) + 1;
    }
    const size_t buckets = indexBuckets_[0] * indexBuckets_[1];
    const auto bucketOf = [&](const Candidate& c) {
        return BucketOf(0, c.position[indexAxis_[0]]) * indexBuckets_[1] + BucketOf(1, c.position[indexAxis_[1]]);
    };
    bucketStart_.assign(buckets + 1, 0);
    // Counts go one slot late so that the running sum turns them into start positions: counts 2,
    // 0, 3 become 0, 2, 2, 5. Bucket b then occupies the range from entry b up to entry b + 1,
    // which is why there is one entry more than buckets.
    for (const Candidate& c : candidates_) ++bucketStart_[bucketOf(c) + 1];
    for (size_t b = 1; b <= buckets; ++b) bucketStart_[b] += bucketStart_[b - 1];
    byBucket_.resize(candidates_.size());
    std::vector<uint32_t>& fill = bucketFill_;
    // A working copy of the starts, advanced as the buckets fill, so `bucketStart_` itself stays
    // intact for the queries.
    fill.assign(bucketStart_.begin(), bucketStart_.end() - 1);
    for (size_t i = 0; i < candidates_.size(); ++i) byBucket_[fill[bucketOf(candidates_[i])]++] = static_cast<uint32_t>(i);
}

// Keys outside the indexed range land in the first or last bucket. The clamp must come before the
// cast, because converting a negative float to size_t is undefined. With minimum -10 and width 4,
// key -13 floors to -1 and becomes bucket 0.
size_t AutoplayBot::BucketOf(int k, float key) const {
    const float b = std::floor((key - indexMin_[k]) / indexWidth_[k]);
    const auto last = static_cast<float>(indexBuckets_[k] - 1);
    return static_cast<size_t>(std::clamp(b, 0.f, last));
}

bool AutoplayBot::AnyTouches(float t, Vec3 stick, float reach) const {
    if (byBucket_.empty()) return false;
    const float u = stick[indexAxis_[0]], v = stick[indexAxis_[1]];
    const size_t u0 = BucketOf(0, u - indexReach_), u1 = BucketOf(0, u + indexReach_);
    const size_t v0 = BucketOf(1, v - indexReach_), v1 = BucketOf(1, v + indexReach_);
    for (size_t bu = u0; bu <= u1; ++bu) {
        // Buckets of one row lie next to each other in `byBucket_`, so v0 to v1 is one unbroken
        // range and needs no loop per bucket.
        const size_t row = bu * indexBuckets_[1];
        for (uint32_t k = bucketStart_[row + v0]; k < bucketStart_[row + v1 + 1]; ++k)
            if (candidates_[byBucket_[k]].Touches(t, stick, reach)) return true;
    }
    return false;
}

// Both ways' paths from now, as the container would turn holding each; a path that turns later
// shares its first samples with the holding one and continues from there.
void AutoplayBot::PredictPaths(const PlayerController& play, float seconds) {
    const Object& container = *play.cellContainer;
    pathStart_ = container.transform.Rotation();
    // The stick is taken as fixed in the world for the whole prediction; only the container's
    // rotation changes.
    pathOffset_ = contactCenter_ - container.transform.Position();
    for (int direction : {1, -1}) {
        Path& path = PathOf(direction);
        const Vec3 spin = motion::PlaySpin(play.spinVectors[1], play.spinSpeed, direction);
        path.step = EulerToQuat(spin * sampleStep);   // about world axes
        // Drops the answer cached for the previous decision; otherwise FirstTouchHolding would
        // return it for the new path.
        path.firstTouch = -2;
        Quat r = pathStart_;
        int n = 0;
        // The small tolerance keeps the last sample despite rounding in the running sum: 1.4
        // seconds at 0.05 gives 28 samples. Longer look-aheads are cut at kMaxSamples, which is
        // 4.8 seconds at that step.
        for (float t = sampleStep; t <= seconds + 1e-4f && n < kMaxSamples; t += sampleStep) {
            // The step turns about world axes, so it multiplies from the left. Normalizing stops
            // rounding errors from building up over the samples.
            r = glm::normalize(path.step * r);
            path.clock[static_cast<size_t>(n)] = t;
            path.turn[static_cast<size_t>(n)] = r;
            path.at[static_cast<size_t>(n)] = glm::inverse(r) * pathOffset_;
            ++n;
        }
        path.n = n;
    }
}

// Replaces everything the prediction questions read. On failure it empties the paths and the index
// too, so nothing from an earlier frame is left to be read.
bool AutoplayBot::Prepare(float seconds) {
    const PlayerController* play = PlayerController::Instance.get();
    if (!play || !CollectCandidates(seconds)) {
        paths_[0].n = paths_[1].n = 0;
        candidates_.clear();
        IndexCandidates(0);
        return false;
    }
    IndexCandidates(contactRadius_ + safetyMargin);
    // Paths run to the longer of the two horizons, because Steer prepares for `horizon` and then
    // counts dots up to `dotHorizon`. Walls are collected for `seconds` alone.
    PredictPaths(*play, std::max(seconds, dotHorizon));
    return true;
}

float AutoplayBot::ShieldLeft() const {
    const PlayerController* play = PlayerController::Instance.get();
    const BlockManager* stick = play ? play->stickBlock.get() : nullptr;
    return stick && stick->Shielded() ? stick->stateTimer : 0;
}

// Scans the path once per decision and caches the sample index. `reach` and `shieldLeft` count
// only on the first call, so callers have to pass the same values throughout a decision.
int AutoplayBot::FirstTouchHolding(Path& path, float reach, float shieldLeft) {
    if (path.firstTouch != -2) return path.firstTouch;
    path.firstTouch = -1;
    for (int i = 0; i < path.n; ++i) {
        const float t = sampleStep * static_cast<float>(i + 1);
        // Touches are ignored while the shield lasts, except in its final 0.05 seconds. With 0.52
        // left and steps of 0.05, testing starts at the 0.50 sample.
        if (t < shieldLeft - 0.05f) continue;
        if (AnyTouches(t, path.at[static_cast<size_t>(i)], reach)) {
            path.firstTouch = i;
            break;
        }
    }
    return path.firstTouch;
}

// Seconds until the first touch holding `direction` and turning once at `turnAt`, on the paths
// of the current decision.
float AutoplayBot::Survival(int direction, float seconds, float turnAt) {
    // Before the turn the cached holding path answers; after it, new samples are worked out with
    // the other way's step. kNever means no touch within `seconds`.
    Path& path = PathOf(direction);
    int n = 0;
    while (n < path.n && path.clock[static_cast<size_t>(n)] <= seconds + 1e-4f) ++n;
    // An infinite `turnAt` makes this equal n, so the loop after the turn never runs. A turn at
    // 0.32 with steps of 0.05 holds for six samples and goes on from the rotation of the sixth.
    int turn = 0;   // the first sample past the turn
    while (turn < n && path.clock[static_cast<size_t>(turn)] <= turnAt) ++turn;
    const float reach = contactRadius_ + safetyMargin;
    const float shieldLeft = ShieldLeft();
    const int hold = FirstTouchHolding(path, reach, shieldLeft);
    // The cached touch may lie after the turn or past `seconds`, where it says nothing about this
    // path; it counts only before the turn.
    if (hold >= 0 && hold < turn) return sampleStep * static_cast<float>(hold + 1);
    const Quat turned = PathOf(-direction).step;
    Quat r = turn == 0 ? pathStart_ : path.turn[static_cast<size_t>(turn - 1)];
    for (int i = turn; i < n; ++i) {
        r = glm::normalize(turned * r);
        const float t = sampleStep * static_cast<float>(i + 1);
        if (t < shieldLeft - 0.05f) continue;
        if (AnyTouches(t, glm::inverse(r) * pathOffset_, reach)) return t;
    }
    return kNever;
}

float AutoplayBot::TimeToWall(int direction, float seconds, float turnAt) {
    // Without a scene to predict from, the answer is the same as for a clear way.
    if (!Prepare(seconds)) return kNever;
    return Survival(direction, seconds, turnAt);
}

// The longest the stick lasts holding `direction`, or turning once at some later moment.
float AutoplayBot::BestSurvival(int direction) {
    float best = Survival(direction, horizon, kNever);
    // With the default horizon of 1.2 this tries turns at 0.15, 0.30 and so on up to 0.90. It
    // stops as soon as one of them is clear, since nothing can beat kNever.
    for (float at = 0.15f; best != kNever && at < horizon * 0.8f; at += 0.15f)
        best = std::max(best, Survival(direction, horizon, at));
    return best;
}

int AutoplayBot::DotsAhead(int direction, float seconds) {
    if (!Prepare(seconds)) return 0;
    return DotsAlong(direction, seconds);
}

// Needs a successful Prepare first: it uses the player without checking it and reads the contact
// radius and paths set there.
int AutoplayBot::DotsAlong(int direction, float seconds) {
    const PlayerController* play = PlayerController::Instance.get();
    const Path& path = PathOf(direction);
    int n = 0;
    while (n < path.n && path.clock[static_cast<size_t>(n)] <= seconds + 1e-4f) ++n;
    int dots = 0;
    // Goes through all cells, not the candidates, because CollectCandidates leaves out dots that
    // outlast the look-ahead.
    for (const Ref<BlockManager>& ref : play->cells) {
        const BlockManager* cell = ref.get();
        if (!cell || cell->cellState != BlockManager::kDot || !cell->dotPart || !cell->dotPart->ActiveSelf()) continue;
        const Transform& ct = cell->object().transform;
        const Vec3 dot = ct.LocalPosition() + ct.LocalRotation() * (cell->dotPart->transform.LocalPosition() * ct.LocalScale());
        const Collider* col = cell->dotPart->Get<Collider>();
        const float reach = contactRadius_ + (col ? col->radius : 0.3f);
        for (int i = 0; i < n; ++i)
            if (glm::distance(dot, path.at[static_cast<size_t>(i)]) <= reach) {
                ++dots;
                // A dot near several samples counts once.
                break;
            }
    }
    return dots;
}

// Only presses. Update releases on its next call and does nothing else in that frame, so two taps
// can't run together.
void AutoplayBot::Tap() {
    E().input.PointerPress(E().screen.Size() * 0.5f);
    pressed_ = true;
}

void AutoplayBot::ChooseWorld() const {
    if (world < 0) return;
    KeyValueStore& prefs = Prefs();
    prefs.SetInt(keys::kWorld.name, world);
    // The highest world only rises: with 4 stored, choosing 2 keeps 4 and choosing 6 stores 6.
    prefs.SetInt(keys::kWorldMax.name, std::max(world, prefs.GetInt(keys::kWorldMax.name, keys::kWorldMax.missing)));
    prefs.Flush();
}

void AutoplayBot::ChooseWorldAndLevel() const {
    KeyValueStore& prefs = Prefs();
    ChooseWorld();
    if (level >= 1) {
        // Read back after ChooseWorld, so a level given without a world applies to the saved
        // world.
        const int w = GlobalGameHelper::StoredWorld(prefs);
        const WorldRecord rec = GlobalHelper::LoadWorldRecord(w);
        const int l = std::min(level, PlayerController::kLastLevel);
        const int maxLevel = std::max(l, rec.maxLevel);
        // The attempts at the frontier are kept only while the frontier stays put. With highest
        // level 5 and 3 attempts stored, choosing level 3 keeps 5 and 3, while choosing level 8
        // stores 8 and 0.
        GlobalHelper::SaveWorldRecord(w, l, maxLevel, maxLevel == rec.maxLevel ? rec.frontierAttempts : 0, true);
    }
}

// As the restart button does it.
void AutoplayBot::BeginAttempt(MainController& mc, PlayerController& play) {
    ChooseWorldAndLevel();
    mc.gameState = MainController::kOver;
    mc.startAllowed = 1;
    play.StartAttempt();
    phase_ = Phase::WaitBuilt;
    phaseStart_ = GameTime().Elapsed();
}

void AutoplayBot::Steer(const PlayerController& play) {
    const BlockManager* stick = play.stickBlock.get();
    const double now = GameTime().Elapsed();
    // Prepare comes last so that no prediction is made without a stick or after the time limit.
    // Past that limit the bot just stops tapping and the attempt runs on.
    if (!stick || now - runStart_ > giveUpSeconds || !Prepare(horizon)) return;
    const int d = stick->direction;
    const float keep = BestSurvival(d);
    const float turn = BestSurvival(-d);
    if (keep != kNever || turn != kNever) {
        // Turning has to gain more than one sample, the resolution of the prediction, or
        // near-equal values would make the bot flip back and forth. If keeping is clear, `keep` is
        // infinite and this can't hold. The pause between turns doesn't apply here.
        if (turn > keep + sampleStep) {   // turning lasts longer
            Tap();
            lastTurn_ = now;
        }
        return;
    }
    // Both ways may be clear only thanks to a later turn, so a turn for dots also requires that
    // holding the other way touches nothing.
    if (now - lastTurn_ < kTurnPause || Survival(-d, horizon, kNever) != kNever) return;
    // The other way must offer at least two dots more: 3 against 1 turns, 2 against 1 doesn't.
    if (DotsAlong(-d, dotHorizon) > DotsAlong(d, dotHorizon) + 1) {   // both ways are clear: toward dots
        Tap();
        lastTurn_ = now;
    }
}

void AutoplayBot::FinishAttempt(const PlayerController& play) {
    AttemptResult r;
    r.world = PlayerController::currentWorld;
    r.level = PlayerController::currentLevel;
    r.score = ScoreManager::Instance ? ScoreManager::Instance->score : 0;
    r.seconds = static_cast<float>(runEnd_ - runStart_);
    r.success = play.succeeded == 1;
    results.push_back(r);
    // Called after the result is stored, so the number passed starts at 1.
    if (onAttemptEnd) onAttemptEnd(static_cast<int>(results.size()), r);
}

void AutoplayBot::Update() {
    // Comes before the scene check, so a press is released even if the scene changed in between.
    if (pressed_) {   // a tap lasts one frame
        E().input.PointerRelease(E().screen.Size() * 0.5f);
        pressed_ = false;
        return;
    }
    MainController* mc = MainController::Instance.get();
    PlayerController* play = PlayerController::Instance.get();
    const double now = GameTime().Elapsed();
    if (!mc || !play || E().scenes.ActiveName() != "MainScene") {
        // Leaving the main scene during an attempt drops it without a result, and the bot starts
        // afresh when the scene is back. Done is kept, so a finished run stays finished.
        phase_ = phase_ == Phase::Done ? Phase::Done : Phase::WaitScene;
        phaseStart_ = now;
        return;
    }
    switch (phase_) {
        case Phase::WaitScene:
            if (now - phaseStart_ > 0.1) BeginAttempt(*mc, *play);
            break;
        case Phase::WaitBuilt:
            if (mc->gameState != MainController::kReady || play->playPhase != 0) {
                phaseStart_ = now;   // the pause counts from the moment the level is ready
            } else if (now - phaseStart_ >= startDelay) {
                Tap();
                phase_ = Phase::Playing;
                // Setting `lastTurn_` here makes the first turn for dots wait out the pause after
                // the starting tap.
                runStart_ = lastTurn_ = now;
            }
            break;
        case Phase::Playing:
            if (mc->gameState > 0) {
                Steer(*play);
                break;
            }
            runEnd_ = now;
            phase_ = Phase::WaitEnd;
            phaseStart_ = now;
            break;
        case Phase::WaitEnd:
            // Goes on once panel 1 or 2 is up, or after kEndWait if neither appears, so a missing
            // panel can't stall the run.
            if (mc->currentPanel != 1 && mc->currentPanel != 2 && now - phaseStart_ < kEndWait) break;
            FinishAttempt(*play);
            // With `attempts` at 0 the phase never becomes Done and a new attempt follows each
            // result.
            if (attempts > 0 && static_cast<int>(results.size()) >= attempts) phase_ = Phase::Done;
            else BeginAttempt(*mc, *play);
            break;
        case Phase::Done: break;
    }
}

}  // namespace ts

// ---- Runs --------------------------------------------------------------------------------------

namespace ts {
namespace {

void EnsurePlayScene(Engine& engine) {
    RegisterGameContent(engine);
    if (!engine.scenes.Has("MainScene")) RegisterPlayScene(engine);
}

}  // namespace

std::string AutoplayScratchDirectory(uint64_t seed) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    for (int k = 0; k < 1000; ++k) {
        const fs::path p = base / fmt::format("tapsphere-autoplay-{}-{}-{}", ::getpid(), seed, k);
        // create_directories returns true only when it made the folder, so one left by another run
        // is passed over and the next number is tried. Errors also return false here instead of
        // throwing.
        if (fs::create_directories(p, ec)) return p.string();
    }
    return (base / "tapsphere-autoplay").string();
}

AutoplayBot& AddAutoplayBot(Engine& engine) {
    Object& o = engine.world.Create("AutoplayBot");
    engine.world.KeepOnLoad(o);
    return o.Add<AutoplayBot>();
}

int RunAutoplayHeadless(const AutoplayRun& run) {
    const bool scratch = run.dataDirectory.empty();
    HeadlessOptions h;
    h.dataDirectory = scratch ? AutoplayScratchDirectory(run.seed) : run.dataDirectory;
    h.seed = run.seed;
    h.developerMode = run.developerMode;
    int exitCode = 0;
    {
        // The game lives in this inner block so that it is destroyed before the scratch folder is
        // removed.
        HeadlessGame game(h);
        Engine& engine = game.engine();
        EnsurePlayScene(engine);
        AutoplayBot& bot = AddAutoplayBot(engine);
        bot.attempts = run.attempts;
        bot.world = run.world;
        bot.level = run.level;
        bot.onAttemptEnd = [](int n, const AttemptResult& r) { std::printf("%s\n", AttemptLine(n, r).c_str()); };
        // Held as a Ref so that the loop and the summary can check that the bot still exists
        // before using it.
        const Ref<AutoplayBot> botRef(&bot);
        bot.ChooseWorld();   // before the scene starts, as a player's choice would be
        engine.scenes.Load("MainScene");
        // A bound in game time so that a stuck run ends: 3 attempts allow (300 + 30) * 3 = 990
        // seconds. `run.attempts` must be at least 1 here, as 0 leaves no time at all.
        const double limit = (bot.giveUpSeconds + 30) * run.attempts;
        while (botRef && !botRef->Finished() && engine.time.Elapsed() < limit && !engine.QuitRequested()) game.Frame();
        if (!botRef || !botRef->Finished()) {
            std::fprintf(stderr, "tapsphere: autoplay did not finish its attempts\n");
            exitCode = 1;
        }
        std::printf("%s\n", SummaryLine(botRef ? botRef->results : std::vector<AttemptResult>{}).c_str());
        std::fflush(stdout);
        engine.Quit();
        // Asked after Quit and while the game still exists; a failed save turns the exit code to 1
        // even if all attempts finished.
        if (!game.SavedEverything()) {
            std::fprintf(stderr, "tapsphere: progress could not be saved in %s\n", h.dataDirectory.c_str());
            exitCode = 1;
        }
    }
    // Only a folder made for this run is deleted; one given by the caller stays. A failed removal
    // doesn't change the exit code.
    if (scratch) {
        std::error_code ec;
        std::filesystem::remove_all(h.dataDirectory, ec);
    }
    return exitCode;
}

// Returns right after asking for the scene; the caller's own frame loop then runs the bot. The
// world is stored before the load, as in the headless run.
void StartAttractMode(Engine& engine, int world, int level) {
    EnsurePlayScene(engine);
    AutoplayBot& bot = AddAutoplayBot(engine);
    bot.attempts = 0;
    bot.world = world;
    bot.level = level;
    bot.ChooseWorld();
    engine.scenes.Load("MainScene");
}

}  // namespace ts
