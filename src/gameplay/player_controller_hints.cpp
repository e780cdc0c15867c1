// The play controller's hints: the count, the hint button, skipping a level, the hint panel.
#include "gameplay/main_screen.h"
#include "gameplay/player_controller.h"
#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "services/vexa_global_config.h"
#include "services/resource_paths.h"

#include <fmt/format.h>

namespace ts {
namespace {

constexpr std::string_view kHintOnSprite = "SpeedFast", kHintOffSprite = "SpeedNormal";
constexpr int kFreeHintLevels = 4;           // the first levels of the arcade world skip for free
constexpr int kHintRewardKind = 2;           // what a rewarded video pays here
constexpr size_t kVideoReadyColor = 1, kAffordableColor = 2;

}  // namespace

int PlayerController::HintTotal() const {
    return Get(Prefs(), keys::kHintTotal);
}

void PlayerController::AddHints(int delta) {
    const int total = HintTotal() + delta;
    if (delta != 0) {
        Set(Prefs(), keys::kHintTotal, total);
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
        const bool lit = (currentWorld == 0 && currentLevel <= kFreeHintLevels) || HintTotal() > 0;
        image->sprite = E().resources.LoadSprite(paths::ButtonSprite(lit ? kHintOnSprite : kHintOffSprite));
        E().tweens.Kill(*image);
        image->color = Color::White().WithAlpha(0.2f);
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
    if (!InPlay(s->gameState) || playPhase != PlayPhase::Built || hintUsed != 0) return;
    const bool free = currentWorld == 0 && currentLevel >= 1 && currentLevel <= kFreeHintLevels;
    if (!free && HintTotal() < 1) {
        OpenHintPanel(*s);
        return;
    }
    hintUsed = 1;
    if (!free) AddHints(-1);
    if (currentLevel == maxLevel) GlobalHelper::SaveWorldRecord(currentWorld, currentLevel, currentLevel + 1, 0, true);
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
