// Building the persistent objects of the opening scene.
#include "content/global_objects.h"

#include "platform/engine/engine.h"
#include "build_settings/build_settings.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/localization_service.h"
#include "services/vexa_global_config.h"

namespace ts {

Object& AddGlobalObjects(World& world) {
    if (Engine::Exists() && !Engine::Get().resources.HasPrefab("Zorvik/Prefabs/MsgWindow"))
        RegisterServicesContent(Engine::Get().resources);

    // The translations first (the configuration takes its share texts from them), then the
    // configuration: the game helper reads it when it is created.
    world.Create("LocalizationService").Add<LocalizationService>();
    auto& config = world.Create("VexaGlobalConfig").Add<VexaGlobalConfig>();
    config.ApplyBuildSettings();

    auto& game = world.Create("GlobalGameHelper").Add<GlobalGameHelper>();
    for (const auto& c : DefaultBuildSettings().backgroundColors) game.backgroundColors.push_back({c.r, c.g, c.b, c.a});

    Object& helper = world.Create("GlobalHelper");
    helper.Add<GlobalHelper>().adPublisherId = DefaultBuildSettings().adPublisherId;
    helper.Add<GlobalMarketHelper>();

    world.Create("VexaGlobalManager").Add<VexaGlobalManager>();
    return helper;
}

}  // namespace ts
