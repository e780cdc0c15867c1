/*
 * Turns a press on a menu button into a scene change, the removal of an object or an action of the
 * active scene's controller, with a sound before or after it. Start hooks OnClick to the button;
 * OnClick tries the scene target first, then the destroy targets, and only then hands the action
 * to DispatchAction. That runs the intro's links here and passes other actions to the controller
 * found for the active scene. The controller can still change the button's soundMode while it
 * runs, because the closing sound is chosen afterwards.
 */
#include "scenes/btn_manager.h"

#include "gameplay/main_controller.h"
#include "gameplay/sound_manager.h"
#include "platform/device/device.h"
#include "scenes/load_scene_manager.h"
#include "services/build_settings.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"

namespace ts {

namespace {

// The controller of a scene other than the main and intro scenes: the first component of the
// scene that runs button actions.
SceneButtonActions* FindSceneActions(const Object& o) {
    // Depth first: an object's own components are tried before its children, so the first live
    // match nearest the root of a branch wins.
    for (const auto& c : o.Components())
        if (c->IsAlive())
            if (auto* actions = dynamic_cast<SceneButtonActions*>(c.get())) return actions;
    for (const Object* child : o.Children())
        if (auto* actions = FindSceneActions(*child)) return actions;
    return nullptr;
}

SceneButtonActions* ActionsOfActiveScene() {
    Engine& engine = E();
    const std::string& scene = engine.scenes.ActiveName();
    if (scene == "MainScene") return MainController::Instance.get();
    if (scene != "LevelScene" && scene != "StickScene" && scene != "StoreScene") return nullptr;   // outside the five: sounds only
    // Objects kept across loads are passed over, so a controller that outlives its scene is not
    // taken for the active scene's own.
    for (const Object* root : engine.world.Roots())
        if (root->IsAlive() && !engine.world.IsKeptOnLoad(*root))
            if (auto* actions = FindSceneActions(*root)) return actions;
    return nullptr;
}

}  // namespace

void BtnManager::Awake() { button = object().Get<Button>(); }

void BtnManager::Start() {
    button = object().Get<Button>();
    // The handler holds a Ref and tests it, so a press that arrives after this component is gone
    // does nothing.
    if (button) button->onClick = [self = Ref<BtnManager>(this)] { if (self) self->OnClick(); };
    if (actionId == 15 && E().scenes.ActiveName() == "MainScene") RefreshSoundIcon();
}

std::string_view BtnManager::SceneName(int target) {
    switch (static_cast<TargetScene>(target)) {
        case TargetScene::Main: return "MainScene";
        case TargetScene::Stick: return "StickScene";
        case TargetScene::Level: return "LevelScene";
        case TargetScene::Store: return "StoreScene";
        case TargetScene::Intro: return "IntroScene";
        // The empty name is how OnClick learns that the target is not a scene and goes on to the
        // other cases.
        default: return {};
    }
}

void BtnManager::PlayClick() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(s->clickSound, false, true, 1);
}

void BtnManager::PlayRefusal() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(s->refusalSound, false, true, 1);
}

void BtnManager::OnClick() {
    if (soundMode == kClickBefore) PlayClick();
    if (!SceneName(targetScene).empty()) {
        GoToScene(SceneName(targetScene));
        return;
    }
    // These targets end the press here: no action runs and no closing sound follows.
    if (targetScene >= kFirstInertTarget && targetScene <= kLastInertTarget) return;
    if (targetScene == kDestroyParent) {
        if (Object* parent = object().Parent()) object().world().Destroy(parent);
        return;
    }
    if (targetScene == kDestroySelf) {
        object().world().Destroy(&object());
        return;
    }
    const Ref<BtnManager> self(this);   // the action may destroy this button
    const bool endedEarly = DispatchAction({panelToOpen, actionId, actionParam, this});
    // A true result means the action wants no closing sound; a destroyed button has no soundMode
    // left to read.
    if (endedEarly || !self) return;
    if (soundMode == kClickAfter) PlayClick();
    else if (soundMode == kRefusalAfter) PlayRefusal();
}

bool BtnManager::DispatchAction(const ButtonAction& action) {
    if (E().scenes.ActiveName() == "IntroScene") {
        RunIntroAction(action.actionId);
        return false;
    }
    SceneButtonActions* actions = ActionsOfActiveScene();
    return actions ? actions->RunButtonAction(action) : false;
}

void BtnManager::RunIntroAction(int id) {
    const BuildSettings& build = DefaultBuildSettings();
    Device& device = E().device();
    switch (static_cast<IntroAction>(id)) {
        case IntroAction::StoreLink: device.OpenUrl(GlobalGameHelper::GetStoreLink()); break;
        case IntroAction::MusicCredits: device.OpenUrl(build.musicCreditsLink); break;
        case IntroAction::MakerPage: device.OpenUrl(build.makerPageLink); break;
        default: break;
    }
}

void BtnManager::GoToScene(std::string_view sceneName) {
    Engine& engine = E();
    LoadSceneManager* loader = LoadSceneManager::Instance.get();
    const bool viaLoadingScreen = sceneName == "MainScene" || sceneName == "StickScene";
    // Reloading the active scene, or having no loader, takes the direct load below.
    if (loader && viaLoadingScreen && sceneName != engine.scenes.ActiveName()) {
        loader->BeginSceneLoad(std::string(sceneName));
        return;
    }
    engine.scenes.Load(sceneName);
}

void BtnManager::RefreshSoundIcon() {
    const int setting = SoundManager::Instance ? SoundManager::Instance->soundSetting : 0;
    // 1 gives SoundOff, -1 gives MusicOff, and 0, other values or a missing sound manager give
    // SoundOn.
    const char* word = setting == 1 ? "SoundOff" : (setting == -1 ? "MusicOff" : "SoundOn");
    Object* child = object().FindChild("Image");
    Image* image = child ? child->Get<Image>() : nullptr;
    if (!image) return;
    // When no sprite is found, the icon keeps the one it has.
    if (auto sprite = E().resources.LoadSprite(std::string("Zorvik/Images/Btn/Btn_") + word)) image->sprite = sprite;
}

void BtnManager::StopBlink() { E().tweens.Kill(object(), false); }

void BtnManager::ReturnFromPanel() {
    if (MainController* main = MainController::Instance.get()) main->RunBackRule();
}

Routine BtnManager::RequestShareRoutine() {
    GlobalHelper::screenshotRequest = 1;
    co_await NextFrame();
}

}  // namespace ts
