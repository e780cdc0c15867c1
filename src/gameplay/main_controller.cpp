// The main controller: its life, the panel flow, the back rule, the keys and the background.
#include "gameplay/main_controller.h"

#include "platform/engine/instance_rule.h"

#include "gameplay/block_manager.h"
#include "gameplay/match_flags.h"
#include "gameplay/player_controller.h"
#include "gameplay/sound_manager.h"
#include "scenes/ui_query.h"
#include "services/build_settings.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "twoplayer/player_p2p_net.h"

#include <fmt/format.h>

namespace ts {

void MainController::ResetStatics() {
    Instance = nullptr;
    playClock = 0;
}

// ---- Lifecycle ---------------------------------------------------------------------------------

void MainController::Awake() {
    ClaimInstance(Instance, *this, InstanceLifetime::Scene);
}

void MainController::Start() {
    GlobalGameHelper::PlaceMenuCamera(0);
    auto keepHome = [](const Ref<Object>& button, Vec3& home) {
        if (button) home = button->transform.LocalPosition();
    };
    keepHome(stickButton, stickButtonHome);
    keepHome(levelButton, levelButtonHome);
    keepHome(thirdHomeButton, thirdHomeButtonHome);
    for (auto& panel : panels)
        if (panel) panel->transform.SetLocalScale({1, 1, 1});
    AddCoins(0);
    OpenPanel(0);
    wasPaused_ = E().time.paused;
}

void MainController::Update() {
    RetakeInstance(Instance, *this);
    ShieldAfterPause();
    HandleKeys();
    if (gameState != kRunning) return;
    const bool solo = !PlayerController::Instance || PlayerController::Instance->isTwoPlayer == 0;
    if (solo || MatchFlags::matchPhase == 1) playClock += GameTime().Delta();
}

void MainController::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

// The game clock stops while the window is unfocused; coming back to running play must not cost
// the attempt, so the stick gets the shield of a continue.
void MainController::ShieldAfterPause() {
    const bool paused = E().time.paused;
    const bool resumed = wasPaused_ && !paused;
    wasPaused_ = paused;
    if (!resumed || gameState != kRunning) return;
    PlayerController* play = PlayerController::Instance.get();
    if (play && play->playPhase == 1 && play->stickBlock) play->stickBlock->SetCellState(BlockManager::kRaising);
}

// ---- Keys and pads -----------------------------------------------------------------------------

bool MainController::PressFirstClickable(const std::vector<Ref<Button>>& buttons) {
    for (const Ref<Button>& b : buttons) {
        if (!b || !IsClickableNow(*b)) continue;
        E().ui.ClickButton(*b);
        return true;
    }
    return false;
}

void MainController::HandleKeys() {
    const Input& input = GameInput();
    if (input.BackDown()) {
        PressFirstClickable(backButtons);
        return;
    }
    const bool play = input.KeyDown(Key::Space) || input.KeyDown(Key::Return) || input.KeyDown(Key::GamepadA);
    if (play && (currentPanel == 0 || currentPanel == 1) && !E().ui.FocusedField()) PressFirstClickable(playButtons);
}

// ---- Panels ------------------------------------------------------------------------------------

Object* MainController::Panel(int id) const {
    if (id < 0 || id >= static_cast<int>(panels.size())) return nullptr;
    return panels[static_cast<size_t>(id)].get();
}

void MainController::ShowPanelObject(int id) {
    if (Object* p = Panel(id)) p->SetActive(true);
}

void MainController::HidePanelObject(int id) {
    if (Object* p = Panel(id)) p->SetActive(false);
}

void MainController::HideOverlayPanels() {
    for (int id = 1; id < static_cast<int>(panels.size()); ++id) HidePanelObject(id);
}

void MainController::ShowHomeOrHud(int id) {
    if (id == 1) {
        ShowPanelObject(0);
        ShowPanelObject(4);
        ShowPanelObject(2);
    } else if (id == 0) {
        HidePanelObject(0);
        ShowPanelObject(1);
    }
}

void MainController::RestartMenuMusic(int id) {
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound || id == 2 || sound->soundSetting != 0 || sound->musicMode <= 0 || sound->IsMusicPlaying()) return;
    sound->StopMusic();
    sound->PlayMusic(sound->menuMusic, true);
}

void MainController::OpenPanel(int id) {
    const int previousPanel = currentPanel;
    HideOverlayPanels();
    RestartMenuMusic(id);
    if (id == 1) PayPlayTime();
    if (id == 0) {
        HidePanelObject(0);
        startAllowed = 1;
        ShowHomeOrHud(0);
        GlobalHelper::HideBanner();
    } else {
        ShowPanelObject(0);
        switch (id) {
            case 1: OpenResultPanel(previousPanel); break;
            case 2: OpenContinueOffer(); break;
            case 5:
                ShowHomeOrHud(currentPanel);
                ShowPanelObject(5);
                break;
            case 6: OpenLanguageList(); break;
            case 8: OpenTwoPlayerEntry(); break;
            case 9:
                ShowPanelObject(9);
                if (PlayerP2PNet::Instance) PlayerP2PNet::Instance->FillNameField();
                break;
            case 10: ShowPanelObject(10); break;
            default: break;   // 3, 4, 7, 11: the coin bar only
        }
    }
    if (id != 5 && id != 6 && id != 7) currentPanel = id;
    AnimateEntrance(id);
}

void MainController::AnimateEntrance(int id) {
    if (id != 1 && id != 5 && id != 6) return;
    Object* animated = Panel(id == 1 ? 4 : id);
    if (!animated) return;
    Tweens& tweens = E().tweens;
    tweens.Kill(*animated, false);
    if (id == 1) {
        if (RectTransform* r = animated->rect()) r->anchoredPosition.x = static_cast<float>(GlobalGameHelper::ReferenceWidth);
        tweens.AnchorMove(*animated, {0, 0}, 0.5f);
        return;
    }
    animated->transform.SetLocalScale({0, 0, 0});
    tweens.Scale(*animated, {1, 1, 1}, 0.5f).SetEase(Ease::OutExpo);
}

// While an attempt is on the screen returns to it; otherwise to the panel last opened.
void MainController::RunBackRule() {
    if (currentPanel < 0) {
        HideOverlayPanels();
        if (gameState <= 0) ShowPanelObject(0);
        else HidePanelObject(0);
        ShowPanelObject(2);
        return;
    }
    HideOverlayPanels();
    ShowHomeOrHud(currentPanel);
}

void MainController::AddCoins(int delta) {
    GlobalHelper::AddCoins(delta);
    if (coinLabel) coinLabel->SetText(fmt::format("{:02}", GlobalHelper::GetCoins()));
}

void MainController::ShowMessage(int part) {
    if (part < 0 || part >= static_cast<int>(messageParts.size())) return;
    if (messageBox) messageBox->SetActive(true);
    for (size_t k = 0; k < messageParts.size(); ++k)
        if (messageParts[k]) messageParts[k]->SetActive(static_cast<int>(k) == part);
    if (part == 0) FillRulesMargin();
}

void MainController::HideMessage() {
    if (messageBox) messageBox->SetActive(false);
}

// ---- Background --------------------------------------------------------------------------------

void MainController::TweenBackgroundColor(int index, float seconds) {
    std::vector<Color> buildPalette;
    const std::vector<Color>* palette = &buildPalette;
    if (GlobalGameHelper::Instance && !GlobalGameHelper::Instance->backgroundColors.empty())
        palette = &GlobalGameHelper::Instance->backgroundColors;
    else
        for (const RgbaColor& c : DefaultBuildSettings().backgroundColors) buildPalette.push_back({c.r, c.g, c.b, c.a});
    const int count = static_cast<int>(palette->size());
    if (count == 0) return;
    int& current = GlobalGameHelper::lastColorIndex;
    if (index == kKeepColor) {
        index = current;
    } else if (index < 0 || index >= count) {
        if (count == 1) index = 0;
        else {   // uniform over the other colours
            index = E().random.Range(0, count - 1);   // [0, count - 1)
            if (index >= current) ++index;
        }
    }
    if (index < 0 || index >= count) index = 0;
    current = index;
    const Color to = (*palette)[static_cast<size_t>(index)];
    PlayerController* play = PlayerController::Instance.get();
    if (!play) return;
    if (play->backgroundImage) {   // the view follows the image (the sky tint of the content)
        E().tweens.Kill(*play->backgroundImage);
        if (seconds <= 0) {
            play->backgroundImage->color = to;
            if (play->sceneCamera) play->sceneCamera->backgroundColor = to;
        } else {
            E().tweens.Color(*play->backgroundImage, to, seconds);
        }
        return;
    }
    if (play->sceneCamera) {   // no image: the 3D view's clear colour is the background
        Camera& cam = *play->sceneCamera;
        if (seconds <= 0) {
            cam.backgroundColor = to;
            return;
        }
        const Color from = cam.backgroundColor;
        Ref<Camera> camRef(&cam);
        E().tweens.Value(cam.object(), 0, 1, seconds, [camRef, from, to](float t) {
            if (camRef)
                camRef->backgroundColor = {Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t), Lerp(from.a, to.a, t)};
        });
    }
}

}  // namespace ts
