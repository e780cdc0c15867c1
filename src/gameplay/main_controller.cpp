// The main controller: its life, the panel flow, the back rule, the keys and the background.
#include "gameplay/main_controller.h"

#include "platform/engine/instance_rule.h"

#include "services/match_flags.h"
#include "gameplay/pause_card.h"
#include "gameplay/sound_manager.h"
#include "menus/ui_query.h"
#include "build_settings/build_settings.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "twoplayer/match_session.h"
#include "services/scene_names.h"

#include <fmt/format.h>

namespace ts {

// ---- Lifecycle ---------------------------------------------------------------------------------

void MainController::Awake() {
    if (!ClaimInstance(Instance, *this, InstanceLifetime::Scene)) return;
    // The lambda looks Instance up at each call instead of capturing this, so it yields null once
    // OnDestroy has cleared the instance.
    BtnManager::RegisterSceneActions(std::string(scene_names::kMain), [] { return static_cast<SceneButtonActions*>(Instance.get()); });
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
    // A zero change leaves the balance alone but fills both coin labels.
    AddCoins(0);
    OpenPanel(PanelFlow::Home);
    // Seeds the edge test in ShieldAfterPause with the real clock state, so the first Update does
    // not mistake an ordinary start for a resume.
    wasPaused_ = E().time.Stopped();
}

void MainController::Update() {
    RetakeInstance(Instance, *this);
    // Runs ahead of the running test below, so the pause state is tracked in every game state.
    ShieldAfterPause();
    HandleKeys();
    if (gameState != kRunning) return;
    const bool watching = play && play->Watching();   // a replay earns no coins
    if ((Solo() || MatchFlags::Running()) && !watching) playClock += GameTime().Delta();
}

void MainController::OnDestroy() {
    // A controller that does not hold the instance must not clear it for the one that does.
    if (Instance.get() == this) Instance = nullptr;
}

// The game clock stops while the window is unfocused and while the pause card or its countdown
// shows; coming back to running play must not cost the attempt, so the stick gets the shield of a
// continue.
void MainController::ShieldAfterPause() {
    const bool paused = E().time.Stopped();
    const bool resumed = wasPaused_ && !paused;
    // Stored before the early return: a resume outside running play is used up here and cannot
    // grant a shield later.
    wasPaused_ = paused;
    if (!resumed || gameState != GameState::Running) return;
    if (PlayControl* p = play.get()) p->ShieldAfterPause();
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
        // The pause card gets the first chance at back; the buttons are tried when it declines.
        if (pauseCard && pauseCard->TakeBack()) return;
        PressFirstClickable(backButtons);
        // Back ends the key handling for this frame, so a play key pressed together with it is
        // ignored.
        return;
    }
    const bool play = input.KeyDown(Key::Space) || input.KeyDown(Key::Return) || input.KeyDown(Key::GamepadA);
    const bool homeOrResult = currentPanel == PanelFlow::Home || currentPanel == PanelFlow::Result;
    // With a text field focused, Space and Return belong to the typing and must not press play.
    if (play && homeOrResult && !E().ui.FocusedField()) PressFirstClickable(playButtons);
}

// ---- Panels ------------------------------------------------------------------------------------

Object* MainController::Panel(PanelObject id) const {
    const int index = ToInt(id);
    // An id outside the wired list yields null, which the show and hide methods pass over.
    if (index < 0 || index >= static_cast<int>(panels.size())) return nullptr;
    return panels[static_cast<size_t>(index)].get();
}

void MainController::ShowPanelObject(PanelObject id) {
    if (Object* p = Panel(id)) p->SetActive(true);
}

void MainController::HidePanelObject(PanelObject id) {
    if (Object* p = Panel(id)) p->SetActive(false);
}

void MainController::HideOverlayPanels() {
    // Starts at 1 to leave the coin bar as it is; the flows switch it themselves.
    for (size_t index = 1; index < panels.size(); ++index)
        if (Object* p = panels[index].get()) p->SetActive(false);
}

void MainController::ShowHomeOrHud(PanelFlow id) {
    if (id == PanelFlow::Result) {
        ShowPanelObject(PanelObject::CoinBar);
        ShowPanelObject(PanelObject::Result);
        ShowPanelObject(PanelObject::InGame);
    } else if (id == PanelFlow::Home) {
        HidePanelObject(PanelObject::CoinBar);
        ShowPanelObject(PanelObject::Home);
    }
}

void MainController::RestartMenuMusic(PanelFlow id) {
    // Music restarts when the setting is 0, a music mode is on and nothing is playing. The
    // continue offer is excluded.
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound || id == PanelFlow::ContinueOffer || sound->soundSetting != 0 || sound->musicMode <= 0 ||
        sound->IsMusicPlaying())
        return;
    sound->StopMusic();
    sound->PlayMusic(sound->menuMusic, true);
}

void MainController::OpenPanel(PanelFlow id) {
    // Taken before currentPanel is overwritten near the end, because the result panel needs to
    // know where it was opened from.
    const PanelFlow previousPanel = currentPanel;
    HideOverlayPanels();
    RestartMenuMusic(id);
    if (id == PanelFlow::Result) PayPlayTime();
    if (id == PanelFlow::Home) {
        if (MatchSession* match = MatchSession::Instance.get()) match->LeaveMatch();   // no opponent behind the home menu
        HidePanelObject(PanelObject::CoinBar);
        startAllowed = 1;
        ShowHomeOrHud(PanelFlow::Home);
        GlobalHelper::HideBanner();
        if (play) play->ShowStickAtHome();
    } else {
        ShowPanelObject(PanelObject::CoinBar);
        switch (id) {
            case PanelFlow::Result: OpenResultPanel(previousPanel); break;
            case PanelFlow::ContinueOffer: OpenContinueOffer(); break;
            case PanelFlow::Popup:
                // Overlays were all hidden above, so the home or result panel is shown again
                // behind the popup. Over home this also hides the coin bar that was just switched
                // on.
                ShowHomeOrHud(currentPanel);
                ShowPanelObject(PanelObject::Popup);
                break;
            case PanelFlow::LanguageList: OpenLanguageList(); break;
            case PanelFlow::TwoPlayerEntry: OpenTwoPlayerEntry(); break;
            case PanelFlow::JoinRoom:
                ShowPanelObject(PanelObject::JoinRoom);
                if (MatchSession::Instance) MatchSession::Instance->FillNameField();
                break;
            case PanelFlow::Room: ShowPanelObject(PanelObject::Room); break;
            default: break;   // the other flows show the coin bar only
        }
    }
    // These three lie on top of another panel and leave currentPanel unchanged. After a popup over
    // the result, RunBackRule therefore still finds Result and brings it back.
    if (id != PanelFlow::Popup && id != PanelFlow::LanguageList && id != PanelFlow::StartHint) currentPanel = id;
    AnimateEntrance(id);
}

void MainController::AnimateEntrance(PanelFlow id) {
    Object* animated = nullptr;
    if (id == PanelFlow::Result) animated = Panel(PanelObject::Result);
    else if (id == PanelFlow::Popup) animated = Panel(PanelObject::Popup);
    else if (id == PanelFlow::LanguageList) animated = Panel(PanelObject::LanguageList);
    if (!animated) return;
    Tweens& tweens = E().tweens;
    // An entrance still running from an earlier opening would fight the new one over the same
    // position or scale.
    tweens.Kill(*animated, false);
    if (id == PanelFlow::Result) {
        // The result starts one reference width to the right and slides in to the origin; the
        // popup and the language list grow from zero instead.
        if (RectTransform* r = animated->rect()) r->anchoredPosition.x = static_cast<float>(GlobalGameHelper::ReferenceWidth);
        tweens.AnchorMove(*animated, {0, 0}, 0.5f);
        return;
    }
    animated->transform.SetLocalScale({0, 0, 0});
    tweens.Scale(*animated, {1, 1, 1}, 0.5f).SetEase(Ease::OutExpo);
}

// While an attempt is on the screen returns to it; otherwise to the panel last opened.
void MainController::RunBackRule() {
    if (currentPanel == PanelFlow::Attempt) {
        HideOverlayPanels();
        if (!InPlay(gameState)) ShowPanelObject(PanelObject::CoinBar);
        else HidePanelObject(PanelObject::CoinBar);
        ShowPanelObject(PanelObject::InGame);
        return;
    }
    HideOverlayPanels();
    // Shows panels for Home and Result; for any other current panel, back just hides the overlays.
    ShowHomeOrHud(currentPanel);
}

void MainController::AddCoins(int delta) {
    GlobalHelper::AddCoins(delta);
    if (coinLabel) coinLabel->SetText(GlobalHelper::CoinBalanceText(GlobalHelper::GetCoins()));
    if (homeCoinLabel) homeCoinLabel->SetText(GlobalHelper::CoinBalanceText(GlobalHelper::GetCoins()));
}

void MainController::ShowMessage(int part) {
    // An invalid part leaves the box and its parts exactly as they were.
    if (part < 0 || part >= static_cast<int>(messageParts.size())) return;
    if (messageBox) messageBox->SetActive(true);
    for (size_t k = 0; k < messageParts.size(); ++k)
        if (messageParts[k]) messageParts[k]->SetActive(static_cast<int>(k) == part);
    if (part == kRulesMessage) FillRulesMargin();
}

void MainController::HideMessage() {
    if (messageBox) messageBox->SetActive(false);
}

// ---- Background --------------------------------------------------------------------------------

void MainController::TweenBackgroundColor(int index, float seconds) {
    // Declared at function level because palette may point to it until the colour is read.
    std::vector<Color> buildPalette;
    const std::vector<Color>* palette = &buildPalette;
    if (GlobalGameHelper::Instance && !GlobalGameHelper::Instance->backgroundColors.empty())
        palette = &GlobalGameHelper::Instance->backgroundColors;
    else
        for (const RgbaColor& c : DefaultBuildSettings().backgroundColors) buildPalette.push_back({c.r, c.g, c.b, c.a});
    const int count = static_cast<int>(palette->size());
    if (count == 0) return;
    int& current = GlobalGameHelper::lastColorIndex;
    // Tested ahead of the range check, so a request to keep the colour cannot end in a random
    // draw.
    if (index == kKeepColor) {
        index = current;
    } else if (index < 0 || index >= count) {
        if (count == 1) index = 0;
        else {   // uniform over the other colours
            index = E().random.Range(0, count - 1);   // [0, count - 1)
            // Skips the current colour without drawing again. With 5 colours and current 2, the
            // draw is 0 to 3: 0 and 1 stay, 2 becomes 3 and 3 becomes 4.
            if (index >= current) ++index;
        }
    }
    // A kept index can exceed a palette that is shorter than the one it was chosen from; it falls
    // back to the first colour.
    if (index < 0 || index >= count) index = 0;
    // Remembered even when there is no play to paint, so a later call that keeps the colour uses
    // this choice.
    current = index;
    const Color to = (*palette)[static_cast<size_t>(index)];
    PlayControl* p = play.get();
    if (!p) return;
    if (p->backgroundImage) {   // the view follows the image (the sky tint of the content)
        // Also needed for an immediate change, since a fade still running would overwrite the new
        // colour on its next step.
        E().tweens.Kill(*p->backgroundImage);
        if (seconds <= 0) {
            p->backgroundImage->color = to;
            if (p->sceneCamera) p->sceneCamera->backgroundColor = to;
        } else {
            E().tweens.Color(*p->backgroundImage, to, seconds);
        }
        return;
    }
    if (p->sceneCamera) {   // no image: the 3D view's clear colour is the background
        Camera& cam = *p->sceneCamera;
        if (seconds <= 0) {
            cam.backgroundColor = to;
            return;
        }
        // The start colour is copied once, so each step blends between two fixed ends and not from
        // the camera's already changed colour.
        const Color from = cam.backgroundColor;
        // The callback runs on later frames, so it holds a Ref it can test and does nothing once
        // the camera is gone.
        Ref<Camera> camRef(&cam);
        E().tweens.Value(cam.object(), 0, 1, seconds, [camRef, from, to](float t) {
            if (camRef)
                camRef->backgroundColor = {Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t), Lerp(from.a, to.a, t)};
        });
    }
}

}  // namespace ts
