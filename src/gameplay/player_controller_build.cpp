// The play controller: laying a level out on the ball (the build routine; the Level reuses cells).
#include "gameplay/block_manager.h"
#include "gameplay/level_layout.h"
#include "gameplay/motion_rules.h"
#include "gameplay/player_controller.h"

namespace ts {

Routine PlayerController::BuildLevelRoutine() {
    if (!level.cells.empty()) {              // an old level sinks first
        level.ClearForRebuild(motion::kBuildTime);
        co_await Wait(motion::kBuildTime);
    }
    const Layout layout = LayoutFor(currentWorld, currentLevel);
    SpherePoints(layout.cellCount, spherePoints);
    const std::vector<int> walls = WallIndices(levelDescription, layout);
    level.Resize(layout.cellCount, object().world(), cellTemplate, cellContainer.get(), WallMaterial());
    level.PlaceAsDots(spherePoints, layout.cellScale, motion::kFlatWallDepth);
    for (int i : walls) {
        const auto at = static_cast<size_t>(i);
        if (at >= level.cells.size()) continue;   // a level left smaller by a missing template
        if (BlockManager* cell = level.cells[at].get()) Level::RaiseStartingWall(*cell, motion::kBuildTime);
    }
    co_await Wait(motion::kBuildTime);
    co_await NextFrame();
    ReturnHome();
}

std::shared_ptr<Material> PlayerController::WallMaterial() const {
    if (wallMaterials.empty()) return nullptr;
    const auto world = static_cast<size_t>(currentWorld);
    return wallMaterials[world < wallMaterials.size() ? world : 0];   // an unknown world looks like world 0
}

void PlayerController::ReturnHome() {
    if (cellContainer) cellContainer->transform.SetPosition(homePosition);
    if (worldBall) worldBall->transform.SetPosition(homePosition);
    playPhase = PlayPhase::Built;
    if (stickBlock) stickBlock->direction = 1;
}

}  // namespace ts
