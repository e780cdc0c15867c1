#include "content/game_content.h"

#include "content/intro_scene.h"
#include "content/main_scene.h"
#include "content/play_content.h"
#include "content/selection_scenes.h"
#include "content/sprites.h"
#include "content/stick_scene.h"
#include "platform/engine/engine.h"
#include "scenes/btn_manager.h"
#include "services/global_helper.h"

namespace ts {

void RegisterGameContent(Engine& engine) {
    RegisterPlayContent(engine);   // materials, cells, sticks, effects, sounds
    RegisterSprites(engine.resources);
    RegisterIntroTemplates(engine);
    RegisterMainSceneTemplates(engine);
    RegisterSelectionTemplates(engine);
    engine.scenes.Register("IntroScene", BuildIntroScene);
    engine.scenes.Register("MainScene", BuildMainScene);
    engine.scenes.Register("LevelScene", BuildLevelScene);
    engine.scenes.Register("StickScene", BuildStickScene);
    engine.scenes.Register("StoreScene", BuildStoreScene);
    // A message window's button carries an action id of the scene it was shown in.
    GlobalHelper::messageActionHandler = [](int actionId) { BtnManager::DispatchAction({-1, actionId, 0, nullptr}); };
}

void StartGame(Engine& engine) { engine.scenes.Load("IntroScene"); }

}  // namespace ts
