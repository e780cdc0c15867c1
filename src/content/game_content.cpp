// Registering everything a designer would make with an engine.
#include "content/game_content.h"

#include "content/intro_scene.h"
#include "content/main_scene.h"
#include "content/play_content.h"
#include "content/selection_scenes.h"
#include "content/sprites.h"
#include "content/stick_scene.h"
#include "platform/engine/engine.h"
#include "menus/btn_manager.h"
#include "services/global_helper.h"
#include "services/scene_names.h"

namespace ts {

void RegisterGameContent(Engine& engine) {
    RegisterPlayContent(engine);   // materials, cells, sticks, effects, sounds
    RegisterSprites(engine.resources);
    RegisterIntroTemplates(engine);
    RegisterMainSceneTemplates(engine);
    RegisterSelectionTemplates(engine);
    engine.scenes.Register(std::string(scene_names::kIntro), BuildIntroScene);
    engine.scenes.Register(std::string(scene_names::kMain), BuildMainScene);
    engine.scenes.Register(std::string(scene_names::kLevel), BuildLevelScene);
    engine.scenes.Register(std::string(scene_names::kStick), BuildStickScene);
    engine.scenes.Register(std::string(scene_names::kStore), BuildStoreScene);
    // A message window's button carries an action id of the scene it was shown in.
    GlobalHelper::messageActionHandler = [](int actionId) {
        ButtonAction action;   // no panel, no parameter, no button
        action.actionId = actionId;
        BtnManager::DispatchAction(action);
    };
}

void StartGame(Engine& engine) { engine.scenes.Load(scene_names::kIntro); }

}  // namespace ts
