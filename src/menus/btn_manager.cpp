// The button component: the click dispatcher, its sounds, the intro links and the sound icon.
#include "menus/btn_manager.h"

#include "platform/device/device.h"
#include "build_settings/build_settings.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "services/scene_names.h"
#include "services/resource_paths.h"

namespace ts {

namespace {

// The controller of a scene other than the main and intro scenes: the first component of the
// scene that runs button actions.
SceneButtonActions* FindSceneActions(const Object& o) {
    for (const auto& c : o.Components())
        if (c->IsAlive())
            if (auto* actions = dynamic_cast<SceneButtonActions*>(c.get())) return actions;
    for (const Object* child : o.Children())
        if (auto* actions = FindSceneActions(*child)) return actions;
    return nullptr;
}

// Only one scene is loaded at a time: an object belongs to it unless it is kept across loads,
// and kept objects belong to no scene of the game.
std::string_view SceneOf(const Object& o) {
    const Object* root = &o;
    while (root->Parent()) root = root->Parent();
    Engine& engine = E();
    if (engine.world.IsKeptOnLoad(*root)) return {};
    return engine.scenes.ActiveName();
}

bool FindsActionsOnItsObjects(std::string_view scene) {
    return scene == scene_names::kLevel || scene == scene_names::kStick || scene == scene_names::kStore;
}

}  // namespace

void BtnManager::RegisterSceneActions(std::string scene, std::function<SceneButtonActions*()> find) {
    for (SceneActions& entry : statics.value.sceneActions)
        if (entry.scene == scene) {
            entry.find = std::move(find);
            return;
        }
    statics.value.sceneActions.push_back({std::move(scene), std::move(find)});
}

SceneButtonActions* BtnManager::RegisteredActions(std::string_view scene) {
    if (scene.empty()) return nullptr;   // a kept object: no scene's actions
    for (const SceneActions& entry : statics.value.sceneActions)
        if (entry.scene == scene) return entry.find ? entry.find() : nullptr;
    return nullptr;
}

SceneButtonActions* BtnManager::ActionsOf(std::string_view scene) {
    if (SceneButtonActions* registered = RegisteredActions(scene)) return registered;
    if (!FindsActionsOnItsObjects(scene)) return nullptr;   // outside the five: sounds only
    Engine& engine = E();
    for (const Object* root : engine.world.Roots())
        if (root->IsAlive() && !engine.world.IsKeptOnLoad(*root))
            if (auto* actions = FindSceneActions(*root)) return actions;
    return nullptr;
}

void BtnManager::Awake() { button = object().Get<Button>(); }

void BtnManager::Start() {
    button = object().Get<Button>();
    if (button) button->onClick = [self = Ref<BtnManager>(this)] { if (self) self->OnClick(); };
    // The button's own scene: a kept object's button shows no scene's setting.
    if (SceneButtonActions* actions = RegisteredActions(SceneOf(object()))) actions->OnButtonStart(*this);
}

std::string_view BtnManager::SceneName(int target) {
    switch (static_cast<TargetScene>(target)) {
        case TargetScene::Main: return scene_names::kMain;
        case TargetScene::Stick: return scene_names::kStick;
        case TargetScene::Level: return scene_names::kLevel;
        case TargetScene::Store: return scene_names::kStore;
        case TargetScene::Intro: return scene_names::kIntro;
        default: return {};
    }
}

void BtnManager::PlayClick() {
    if (sounds.click) sounds.click();
}

void BtnManager::PlayRefusal() {
    if (sounds.refusal) sounds.refusal();
}

void BtnManager::OnClick() {
    if (soundMode == kClickBefore) PlayClick();
    if (!SceneName(targetScene).empty()) {
        GoToScene(SceneName(targetScene));
        return;
    }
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
    if (endedEarly || !self) return;
    if (soundMode == kClickAfter) PlayClick();
    else if (soundMode == kRefusalAfter) PlayRefusal();
}

bool BtnManager::DispatchAction(const ButtonAction& action) {
    // The button's own scene, not the active one: a kept object's button runs no scene's action.
    const std::string_view scene = action.source ? SceneOf(action.source->object()) : E().scenes.ActiveName();
    if (scene == scene_names::kIntro && IsIntroLink(action.actionId)) {
        RunIntroAction(action.actionId);
        return false;
    }
    SceneButtonActions* actions = ActionsOf(scene);
    return actions ? actions->RunButtonAction(action) : false;
}

bool BtnManager::IsIntroLink(int id) {
    const auto link = static_cast<IntroAction>(id);
    return link == IntroAction::MakerPage || link == IntroAction::MusicCredits || link == IntroAction::StoreLink;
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
    const bool viaLoadingScreen = sceneName == scene_names::kMain || sceneName == scene_names::kStick;
    if (viaLoadingScreen && sceneName != engine.scenes.ActiveName() && sceneLoader.loadBehindScreen &&
        sceneLoader.loadBehindScreen(sceneName))
        return;
    engine.scenes.Load(sceneName);
}

void BtnManager::RefreshSoundIcon() {
    const int setting = sounds.soundSetting ? sounds.soundSetting() : 0;
    const char* word = setting == 1 ? "SoundOff" : (setting == -1 ? "MusicOff" : "SoundOn");
    // The caption says the setting in words too: an icon alone leaves a player guessing.
    if (Object* caption = object().FindChild("Text"))
        if (auto* localized = caption->Get<LocalizedText>())
            localized->SetKey(setting == 1 ? "^sound_off" : (setting == -1 ? "^music_off" : "^sound_on"));
    Object* child = object().FindChild("Image");
    Image* image = child ? child->Get<Image>() : nullptr;
    if (!image) return;
    if (auto sprite = E().resources.LoadSprite(paths::ButtonSprite(std::string("Btn_") + word))) image->sprite = sprite;
}

void BtnManager::StopBlink() { E().tweens.Kill(object(), false); }

void BtnManager::ReturnFromPanel() {
    if (SceneButtonActions* main = RegisteredActions(SceneName(static_cast<int>(TargetScene::Main)))) main->RunBackRule();
}

Routine BtnManager::RequestShareRoutine() {
    GlobalHelper::screenshotRequest = 1;
    co_await NextFrame();
}

}  // namespace ts
