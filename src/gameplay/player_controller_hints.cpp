// The play controller's hints: the count, the hint button, skipping a level, the hint panel.
#include "gameplay/main_screen.h"
#include "gameplay/player_controller.h"
#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "services/persisted_keys.h"
#include "services/vexa_global_config.h"
#include "services/resource_paths.h"
#include "services/saturating.h"

#include <fmt/format.h>

#include <algorithm>

namespace ts {
namespace {

constexpr std::string_view kHintOnSprite = "SpeedFast", kHintOffSprite = "SpeedNormal";
constexpr int kHintRewardKind = 2;           // what a rewarded video pays here
constexpr size_t kVideoReadyColor = 1, kAffordableColor = 2;
constexpr float kNoHintsAlpha = 0.7f;       // the sign with a plus: a press offers hints
constexpr float kNoticeSeconds = 3.5f, kNoticeFadeSeconds = 0.3f;   // "Level 01-02 is open" shows this long

}  // namespace

int PlayerController::HintTotal() const {
    return std::max(Prefs().Get(keys::kHintTotal), 0);   // a count, whatever the store file says
}

void PlayerController::AddHints(int delta) {
    const int total = std::max(SaturatingAdd(HintTotal(), delta), 0);
    if (delta != 0) {
        Prefs().Set(keys::kHintTotal, total);
        Prefs().Flush();
    }
    if (hintCountLabel) hintCountLabel->SetText(fmt::format("{}", total));
    RefreshHintButton();
}

// A hint opens the level after the highest open one. Anywhere else (the arcade, a level below the
// highest, the last level, after this run's hint) it would be spent for nothing: no button.
bool PlayerController::HintCanOpenALevel() const {
    return Solo() && currentWorld >= 1 && currentLevel == maxLevel && currentLevel < kLastLevel && hintUsed == 0;
}

void PlayerController::RefreshHintButton() {
    if (!hintButton) return;
    // Once an attempt has ended nothing shows the button again in this scene.
    hintButton->object().SetActive(HintCanOpenALevel() && !hintButtonRetired);
    Object* imageObject = hintButton->object().FindChild("Image");
    Image* image = imageObject ? imageObject->Get<Image>() : nullptr;
    if (image) {
        const bool lit = HintTotal() > 0;   // else a press opens the hint panel
        image->sprite = E().resources.LoadSprite(paths::ButtonSprite(lit ? kHintOnSprite : kHintOffSprite));
        E().tweens.Kill(*image);
        // Never so faint that it reads as switched off: the button always does something.
        image->color = Color::White().WithAlpha(lit ? 1.f : kNoHintsAlpha);
        image->fillAmount = 1;
    }
    hintButton->interactable = true;
}

void PlayerController::UseHint() {
    MainScreen* s = Screen();
    if (!s) return;
    if (hintPanel && hintPanel->ActiveSelf()) {
        hintPanel->SetActive(false);
        s->RunBackRule();
        return;
    }
    // Nothing to open (the button is hidden then): no hint is spent.
    if (!InPlay(s->gameState) || playPhase != PlayPhase::Built || !HintCanOpenALevel()) return;
    if (HintTotal() < 1) {
        OpenHintPanel(*s);
        return;
    }
    hintUsed = 1;
    AddHints(-1);
    // The opened level is this attempt's frontier too: winning the current level afterwards
    // opens nothing new, so it must not count again in "TotalLevel".
    maxLevel = currentLevel + 1;
    GlobalHelper::SaveWorldRecord(currentWorld, currentLevel, maxLevel, 0, true);
    RefreshHintButton();
    // This level stays the one played: the player is told where the opened one is.
    if (hintNoticeRoutine) StopRoutine(hintNoticeRoutine);
    hintNoticeRoutine = StartRoutine(HintNoticeRoutine(fmt::format("{:02}-{:02}", currentWorld, maxLevel)));
}

Routine PlayerController::HintNoticeRoutine(std::string level) {
    Text* notice = hintNotice.get();
    if (!notice) co_return;
    E().tweens.Kill(*notice);
    notice->SetText(LocalizationService::Lookup("^hint_opened", {level}));
    notice->color.a = 0;
    notice->object().SetActive(true);
    E().tweens.Fade(*notice, 1, kNoticeFadeSeconds);
    co_await Wait(kNoticeSeconds);
    if (!hintNotice) co_return;
    E().tweens.Fade(*notice, 0, kNoticeFadeSeconds);
    co_await Wait(kNoticeFadeSeconds);
    if (hintNotice) notice->object().SetActive(false);
}

void PlayerController::OpenHintPanel(MainScreen& s) {
    s.ShowPanelObject(PanelObject::CoinBar);
    if (hintPanel) hintPanel->SetActive(true);
    AddHints(0);
    ColourHintPanel(s);
}

void PlayerController::ColourHintPanel(const MainScreen& s) {
    if (buyHintsImage)
        buyHintsImage->color = GlobalHelper::GetCoins() >= VexaGlobalConfig::Current().hintCost
                                   ? s.StateColor(kAffordableColor)
                                   : s.unavailableColor;
    if (videoHintsImage)
        videoHintsImage->color = GlobalHelper::IsRewardedVideoReady() ? s.StateColor(kVideoReadyColor) : s.unavailableColor;
}

void PlayerController::BuyHints() {
    const VexaGlobalConfig& config = VexaGlobalConfig::Current();
    MainScreen* s = Screen();
    if (s && GlobalHelper::GetCoins() >= config.hintCost) {
        s->AddCoins(-config.hintCost);
        AddHints(config.hintsPerReward);
    }
    if (s && buyHintsImage && GlobalHelper::GetCoins() < config.hintCost) buyHintsImage->color = s->unavailableColor;
}

void PlayerController::WatchVideoForHints() {
    if (GlobalHelper::IsRewardedVideoReady()) GlobalHelper::ShowRewardedVideo(kHintRewardKind);
}

}  // namespace ts
