// The play controller: score, the end of an attempt, continues and the level file.
#include "gameplay/block_manager.h"
#include "gameplay/main_screen.h"
#include "services/match_flags.h"
#include "gameplay/motion_rules.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "platform/files/file_system.h"
#include "platform/files/save_writer.h"
#include "platform/store/key_value_store.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/persisted_keys.h"
#include "services/vexa_global_config.h"

#include <fmt/format.h>

#include <cmath>

namespace ts {
namespace {

constexpr int kFirstContinueScore = 5;       // a continue is offered from this score on
constexpr int kFewPlaysForContinue = 5;      // no continue is offered until more plays than this
constexpr float kContinueOfferDelay = 1;
constexpr float kResultDelay = 1.5f;
constexpr float kQuickResultDelay = 0.5f;    // quick retry: the crash's shake (0.45 s) and flash have played
constexpr float kExplosionLife = 10;
constexpr float kScorePopScale = 1.3f, kScorePopSeconds = 0.25f;
constexpr int kLevelBoard = 1, kTotalLevelBoard = 2;   // leaderboards: level won, levels won in total
constexpr int kLevelDataCloudPart = 2;

SoundManager* Sounds() { return SoundManager::Instance.get(); }

bool MusicMode2() {
    SoundManager* s = Sounds();
    return s && s->soundSetting == 0 && s->musicMode == 2;
}

}  // namespace

// A point shows on the score as a short pulse, so the eye that follows the stick still sees it.
void PlayerController::PopScoreLabel() {
    if (!remainingLabel) return;
    Object& label = remainingLabel->object();
    E().tweens.Kill(label, false);
    label.transform.SetLocalScale(Vec3(kScorePopScale));
    E().tweens.Scale(label, {1, 1, 1}, kScorePopSeconds).SetEase(Ease::OutQuad);
}

void PlayerController::OnScoreChanged(int score) {
    if (score > kFirstContinueScore - 1) {
        continuesAllowed = 1;
        if (score > motion::kSpeedUpScore) maxSpinSpeed = motion::MaxSpinSpeed(baseMaxSpinSpeed, score);
    }
    if (remainingLabel) remainingLabel->SetText(fmt::format("{}", targetCount <= 0 ? score : targetCount - score));
    if (score > 0) PopScoreLabel();
    if (targetCount > 0 && continuesAllowed >= 1) {
        const float extra = std::floor(static_cast<float>(score - kFirstContinueScore) / continueScoreStep);
        if (extra > 0) continuesAllowed += extra;
        if (continuesAllowed > static_cast<float>(maxContinues)) continuesAllowed = static_cast<float>(maxContinues);
    }
    if (targetCount > 0 && score >= targetCount) {
        succeeded = 1;
        StartEndRoutine();
    }
    if (!Solo() && MatchFlags::reportScore) MatchFlags::reportScore(score);
}

void PlayerController::FailAttempt() {
    if (InPlay(CurrentGameState())) StartEndRoutine();
}

// The handle is kept so that an attempt started while the old one is still ending (a quick
// restart) stops it before it opens the continue offer or the result over the new one.
void PlayerController::StartEndRoutine() {
    if (endRoutine) StopRoutine(endRoutine);
    endRoutine = StartRoutine(EndAttemptRoutine());
}

Routine PlayerController::EndAttemptRoutine() {
    MainScreen* s = Screen();
    if (!s || !InPlay(s->gameState)) {   // a second end request is harmless
        co_await NextFrame();
        co_return;
    }
    if (startHintShown) {
        startHintShown = false;
        s->HidePanelObject(PanelObject::StartHint);
    }
    ClearLevelFile();
    hintButtonRetired = true;   // until the main scene is loaded anew
    if (hintButton) hintButton->object().SetActive(false);
    if (GlobalHelper::GetPlayCount() > VexaGlobalConfig::Current().bannerAfterPlaysAtEnd) GlobalHelper::ShowBanner();
    s->EndPlay();
    const bool won = succeeded == 1 || (!Solo() && MatchFlags::succeeded == 1);
    if (SoundManager* sound = Sounds()) sound->PlaySound(won ? sound->successSound : sound->crashSound, true, true, 1);
    if (succeeded == 1 && !Watching()) SaveSuccess();   // a watched success opens nothing
    if (!won) Explode();
    if (OfferContinue()) {
        if (MusicMode2()) Sounds()->PauseMusic();
        co_await Wait(kContinueOfferDelay);
        if (MainScreen* later = Screen()) later->ShowContinueOffer();
        co_return;
    }
    if (MusicMode2()) Sounds()->StopMusic();
    if (!Solo() && MatchFlags::reportMatchEnd) MatchFlags::reportMatchEnd();
    co_await Wait(QuickRetry() ? kQuickResultDelay : kResultDelay);
    if (MainScreen* later = Screen()) {
        later->ShowResult();
        if (!Solo()) later->ShowPanelObject(PanelObject::Match);
    }
    co_await NextFrame();
}

// Progress of a won level: the next one opens (and counts once in "TotalLevel").
void PlayerController::SaveSuccess() {
    if (currentLevel + 1 > maxLevel) {
        maxLevel = currentLevel + 1;
        GlobalMarketHelper::ReportScore(kTotalLevelBoard, Progress::CountNewLevel());
    }
    int next = currentLevel + 1;
    if (next > GlobalGameHelper::LevelsPerWorld) next = 1;
    GlobalHelper::SaveWorldRecord(currentWorld, next, maxLevel, next == maxLevel ? 0 : frontierAttempts, true);
    GlobalGameHelper::PushCloudCopy(kLevelDataCloudPart);
    if (currentLevel > GlobalGameHelper::levelReportThreshold) GlobalMarketHelper::ReportScore(kLevelBoard, currentLevel);
}

void PlayerController::Explode() {
    if (!stick) return;
    if (explosionTemplate && cellContainer) {
        if (Object* boom = object().world().Instantiate(explosionTemplate, cellContainer.get())) {
            boom->transform.SetPosition(stick->transform.Position());
            object().world().Destroy(boom, kExplosionLife);
        }
    }
    stick->SetActive(false);
}

bool PlayerController::OfferContinue() const {
    return succeeded == 0 && GlobalHelper::GetPlayCount() > kFewPlaysForContinue && continuesUsed < continuesAllowed &&
           (GlobalHelper::IsRewardedVideoReady() || CanContinueWithCoins()) && Solo() && !Watching();
}

bool PlayerController::ContinueWouldBeGranted() const {
    const MainScreen* s = Screen();
    return s && !InPlay(s->gameState);
}

void PlayerController::ContinueAttempt() {
    MainScreen* s = Screen();
    if (!s || !ContinueWouldBeGranted()) return;
    recorder.Mark(ReplayMark::Continue);
    continuesUsed += 1;
    s->EnterPlay();
    s->SetGameState(GameState::Continued);
    playPhase = PlayPhase::Built;
    spinSpeed = motion::ContinueSpinSpeed();
    if (stickBlock) stickBlock->SetCellState(CellState::Shielded);
    if (stick) stick->SetActive(true);
    GlobalHelper::HideBanner();
}

bool PlayerController::CoinContinueNeedsSecondStick() const {
    const MainScreen* s = Screen();
    return (s ? s->requireSecondStick : true) && unlockedSticks.size() <= 3;
}

bool PlayerController::CanContinueWithCoins() const {
    if (GlobalHelper::GetCoins() < VexaGlobalConfig::Current().continueCost) return false;
    const MainScreen* s = Screen();
    const bool requireSecondStick = s ? s->requireSecondStick : true;
    const int worldLimit = s ? s->continueWorldLimit : -1;
    if (requireSecondStick && unlockedSticks.size() <= 3) return false;   // only stick 0
    return worldLimit < 0 || worldLimit < worldMax;
}

// Emptied with the saves, off the frame: it runs at the end of an attempt.
void PlayerController::ClearLevelFile() {
    if (levelFilePath.empty()) return;
    SaveWriter* writer = Prefs().Writer();
    if (!writer) {
        E().files().WriteAll(levelFilePath, "");
        return;
    }
    writer->SubmitState(levelFilePath, levelFilePath, [path = levelFilePath](FileSystem& files, std::string& failed) {
        if (files.WriteAll(path, "")) return true;
        failed = "emptying it";
        return false;
    });
}

}  // namespace ts
