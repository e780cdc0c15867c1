// The play controller: score, the end of an attempt, continues, hints and the level file.
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/match_flags.h"
#include "gameplay/motion_rules.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "platform/files/file_system.h"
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
constexpr float kContinueOfferDelay = 1;
constexpr float kResultDelay = 1.5f;
constexpr float kExplosionLife = 10;
constexpr const char* kHintOnSprite = "Zorvik/Images/Btn/SpeedFast";
constexpr const char* kHintOffSprite = "Zorvik/Images/Btn/SpeedNormal";

MainController* Main() { return MainController::Instance.get(); }
SoundManager* Sounds() { return SoundManager::Instance.get(); }

bool MusicMode2() {
    SoundManager* s = Sounds();
    return s && s->soundSetting == 0 && s->musicMode == 2;
}

}  // namespace

void PlayerController::OnScoreChanged(int score) {
    if (score > kFirstContinueScore - 1) {
        continuesAllowed = 1;
        if (score > motion::kSpeedUpScore) maxSpinSpeed = motion::MaxSpinSpeed(baseMaxSpinSpeed, score);
    }
    if (remainingLabel) remainingLabel->SetText(fmt::format("{}", targetCount <= 0 ? score : targetCount - score));
    if (targetCount > 0 && continuesAllowed >= 1) {
        const float extra = std::floor(static_cast<float>(score - kFirstContinueScore) / continueScoreStep);
        if (extra > 0) continuesAllowed += extra;
        if (continuesAllowed > static_cast<float>(maxContinues)) continuesAllowed = static_cast<float>(maxContinues);
    }
    if (targetCount > 0 && score >= targetCount) {
        succeeded = 1;
        StartRoutine(EndAttemptRoutine());
    }
}

void PlayerController::FailAttempt() {
    MainController* mc = Main();
    if (mc && InPlay(mc->gameState)) StartRoutine(EndAttemptRoutine());
}

Routine PlayerController::EndAttemptRoutine() {
    MainController* mc = Main();
    if (!mc || !InPlay(mc->gameState)) {   // a second end request is harmless
        co_await NextFrame();
        co_return;
    }
    if (startHintShown) {
        startHintShown = false;
        mc->HidePanelObject(PanelObject::StartHint);
    }
    ClearLevelFile();
    if (hintButton) hintButton->object().SetActive(false);   // until the main scene is loaded anew
    if (GlobalHelper::GetPlayCount() > VexaGlobalConfig::Current().bannerAfterPlaysAtEnd) GlobalHelper::ShowBanner();
    mc->startAllowed = 0;
    mc->gameState = MainController::kOver;
    const bool won = succeeded == 1 || (isTwoPlayer != 0 && MatchFlags::succeeded == 1);
    if (SoundManager* sound = Sounds()) sound->PlaySound(won ? sound->successSound : sound->crashSound, true, true, 1);
    if (succeeded == 1) SaveSuccess();
    if (!won) Explode();
    if (OfferContinue()) {
        if (MusicMode2()) Sounds()->PauseMusic();
        co_await Wait(kContinueOfferDelay);
        if (MainController* m = Main()) m->OpenPanel(PanelFlow::ContinueOffer);
        co_return;
    }
    if (MusicMode2()) Sounds()->StopMusic();
    if (isTwoPlayer != 0 && MatchFlags::reportMatchEnd) MatchFlags::reportMatchEnd();
    co_await Wait(kResultDelay);
    if (MainController* m = Main()) {
        m->OpenPanel(PanelFlow::Result);
        if (isTwoPlayer != 0) m->ShowPanelObject(PanelObject::Match);
    }
    co_await NextFrame();
}

// Progress of a won level: the next one opens (and counts once in "TotalLevel").
void PlayerController::SaveSuccess() {
    if (currentLevel + 1 > maxLevel) {
        maxLevel = currentLevel + 1;
        const int total = Prefs().GetInt(keys::kTotalLevel.name, keys::kTotalLevel.missing) + 1;
        Prefs().SetInt(keys::kTotalLevel.name, total);
        Prefs().Flush();
        GlobalMarketHelper::ReportScore(2, total);
    }
    int next = currentLevel + 1;
    if (next > GlobalGameHelper::LevelsPerWorld) next = 1;
    GlobalHelper::SaveWorldRecord(currentWorld, next, maxLevel, next == maxLevel ? 0 : frontierAttempts, true);
    GlobalGameHelper::PushCloudCopy(2);
    GlobalMarketHelper::ReportScore(1, currentLevel);   // its gate levelReportThreshold is 0: every level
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
    return succeeded == 0 && GlobalHelper::GetPlayCount() > 5 && continuesUsed < continuesAllowed &&
           (GlobalHelper::IsRewardedVideoReady() || CanContinueWithCoins()) && isTwoPlayer == 0;
}

void PlayerController::ContinueAttempt() {
    MainController* mc = Main();
    if (!mc || InPlay(mc->gameState)) return;
    continuesUsed += 1;
    mc->HideOverlayPanels();
    mc->HidePanelObject(PanelObject::CoinBar);
    mc->ShowPanelObject(PanelObject::InGame);
    mc->startAllowed = 0;
    mc->gameState = MainController::kContinued;
    mc->currentPanel = PanelFlow::Attempt;
    playPhase = 0;
    spinSpeed = motion::ContinueSpinSpeed();
    if (stickBlock) stickBlock->SetCellState(CellState::Shielded);
    if (stick) stick->SetActive(true);
    GlobalHelper::HideBanner();
}

bool PlayerController::CanContinueWithCoins() const {
    if (GlobalHelper::GetCoins() < VexaGlobalConfig::Current().continueCost) return false;
    const MainController* mc = Main();
    const bool requireSecondStick = mc ? mc->requireSecondStick : true;
    const int worldLimit = mc ? mc->continueWorldLimit : -1;
    if (requireSecondStick && unlockedSticks.size() <= 3) return false;   // only stick 0
    return worldLimit < 0 || worldLimit < worldMax;
}

// ---- Hints -------------------------------------------------------------------------------------

int PlayerController::HintTotal() const {
    return Prefs().GetInt(keys::kHintTotal.name, keys::kHintTotal.missing);
}

void PlayerController::AddHints(int delta) {
    const int total = HintTotal() + delta;
    if (delta != 0) {
        Prefs().SetInt(keys::kHintTotal.name, total);
        Prefs().Flush();
    }
    if (hintCountLabel) hintCountLabel->SetText(fmt::format("{}", total));
    RefreshHintButton();
}

void PlayerController::RefreshHintButton() {
    if (!hintButton) return;
    Object* imageObject = hintButton->object().FindChild("Image");
    Image* image = imageObject ? imageObject->Get<Image>() : nullptr;
    if (image) {
        const bool lit = (currentWorld == 0 && currentLevel < 5) || HintTotal() > 0;
        image->sprite = E().resources.LoadSprite(lit ? kHintOnSprite : kHintOffSprite);
        E().tweens.Kill(*image);
        image->color = Color::White().WithAlpha(0.2f);
        image->fillAmount = 1;
    }
    hintButton->interactable = true;
}

void PlayerController::UseHint() {
    MainController* mc = Main();
    if (!mc) return;
    if (hintPanel && hintPanel->ActiveSelf()) {
        hintPanel->SetActive(false);
        ReturnToPanelState(*mc);
        return;
    }
    if (!InPlay(mc->gameState) || playPhase != 0 || hintUsed != 0) return;
    const bool free = currentWorld == 0 && currentLevel >= 1 && currentLevel <= 4;
    if (!free && HintTotal() < 1) {
        OpenHintPanel(*mc);
        return;
    }
    hintUsed = 1;
    if (!free) AddHints(-1);
    if (currentLevel == maxLevel) GlobalHelper::SaveWorldRecord(currentWorld, currentLevel, currentLevel + 1, 0, true);
}

// The panels' back rule, as the hint panel closes.
void PlayerController::ReturnToPanelState(MainController& mc) {
    mc.HideOverlayPanels();
    if (mc.currentPanel == PanelFlow::Attempt) {
        if (!InPlay(mc.gameState)) mc.ShowPanelObject(PanelObject::CoinBar);
        else mc.HidePanelObject(PanelObject::CoinBar);
        mc.ShowPanelObject(PanelObject::InGame);
    } else {
        mc.ShowHomeOrHud(mc.currentPanel);
    }
}

void PlayerController::OpenHintPanel(MainController& mc) {
    mc.ShowPanelObject(PanelObject::CoinBar);
    if (hintPanel) hintPanel->SetActive(true);
    AddHints(0);
    ColourHintPanel(mc);
}

void PlayerController::ColourHintPanel(const MainController& mc) {
    auto stateColor = [&](size_t i) { return i < mc.stateColors.size() ? mc.stateColors[i] : Color::White(); };
    if (buyHintsImage)
        buyHintsImage->color =
            GlobalHelper::GetCoins() >= VexaGlobalConfig::Current().hintCost ? stateColor(2) : mc.unavailableColor;
    if (videoHintsImage)
        videoHintsImage->color = GlobalHelper::IsRewardedVideoReady() ? stateColor(1) : mc.unavailableColor;
}

void PlayerController::BuyHints() {
    const VexaGlobalConfig& config = VexaGlobalConfig::Current();
    MainController* mc = Main();
    if (mc && GlobalHelper::GetCoins() >= config.hintCost) {
        mc->AddCoins(-config.hintCost);
        AddHints(config.hintsPerReward);
    }
    if (mc && buyHintsImage && GlobalHelper::GetCoins() < config.hintCost) buyHintsImage->color = mc->unavailableColor;
}

void PlayerController::WatchVideoForHints() {
    if (GlobalHelper::IsRewardedVideoReady()) GlobalHelper::ShowRewardedVideo(2);
}

void PlayerController::ClearLevelFile() {
    if (!levelFilePath.empty()) E().files().WriteAll(levelFilePath, "");
}

}  // namespace ts
