/*
 * Counts the running score and raises two bests along with it, one saved in the store and one held
 * only in memory. ResetCounters opens an attempt by zeroing the score and noting both bests as
 * they stand.
 */
#include "gameplay/score_manager.h"

#include "platform/store/key_value_store.h"
#include "services/persisted_keys.h"
#include "platform/engine/instance_rule.h"
#include "services/vexa_global_config.h"

namespace ts {

void ScoreManager::Awake() {
    ClaimInstance(Instance, *this, InstanceLifetime::Run);
}

void ScoreManager::Start() {
    launchBest = 0;
    ResetCounters();
}

void ScoreManager::Update() {
    RetakeInstance(Instance, *this);
}

void ScoreManager::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the live one.
    if (Instance.get() == this) Instance = nullptr;
}

void ScoreManager::ResetCounters() {
    score = 0;
    bestScore = bestAtStart = Get(Prefs(), keys::kHighScore);
    launchBestAtStart = launchBest;
}

void ScoreManager::AddScore(int n) {
    score += n;
    // Called before the bests move, so a listener that reads bestScore here still sees the old
    // one.
    if (onScoreChanged) onScoreChanged(score);
    if (bestScore < score) {
        bestScore = score;
        Set(Prefs(), keys::kHighScore, bestScore);
        Prefs().Flush();
        if (onBestChanged) onBestChanged(bestScore);
    }
    if (launchBest < score) launchBest = score;
}

}  // namespace ts
