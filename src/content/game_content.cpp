#include "content/game_content.h"

#include "content/intro_scene.h"
#include "content/main_scene.h"
#include "content/play_content.h"
#include "content/selection_placeholders.h"
#include "content/sounds.h"
#include "content/sprites.h"
#include "platform/engine/engine.h"
#include "scenes/btn_manager.h"
#include "services/global_helper.h"
#include "services/scene_names.h"

namespace ts {

void RegisterGameContent(Engine& engine) {
    RegisterPlayContent(engine);   // materials, cells, sticks, effects
    RegisterSprites(engine.resources);
    RegisterSounds(engine.resources);
    RegisterIntroTemplates(engine);
    RegisterMainSceneTemplates(engine);
    engine.scenes.Register(std::string(scene_names::kIntro), BuildIntroScene);
    engine.scenes.Register(std::string(scene_names::kMain), BuildMainScene);
    engine.scenes.Register(std::string(scene_names::kLevel), BuildLevelScenePlaceholder);
    engine.scenes.Register(std::string(scene_names::kStick), BuildStickScenePlaceholder);
    engine.scenes.Register(std::string(scene_names::kStore), BuildStoreScenePlaceholder);
    // A message window's button carries an action id of the scene it was shown in.
    GlobalHelper::messageActionHandler = [](int actionId) {
        ButtonAction action;   // no panel, no parameter, no button
        action.actionId = actionId;
        BtnManager::DispatchAction(action);
    };
}

void StartGame(Engine& engine) { engine.scenes.Load(scene_names::kIntro); }

}  // namespace ts
