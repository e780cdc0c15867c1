// The play controller: laying a level out on the ball (the build routine; the Level reuses cells).
#include "gameplay/block_manager.h"
#include "gameplay/level_layout.h"
#include "gameplay/motion_rules.h"
#include "gameplay/player_controller.h"

namespace ts {

Routine PlayerController::BuildLevelRoutine() {
    if (!level.cells.empty()) {              // an old level sinks first
        level.ClearForRebuild(buildSeconds_);
        co_await Wait(buildSeconds_);
    }
    const Layout layout = LayoutFor(currentWorld, currentLevel);
    SpherePoints(layout.cellCount, spherePoints);
    const std::vector<int> walls = StartingWalls(levelDescription, layout);
    level.Resize(layout.cellCount, object().world(), cellTemplate, cellContainer.get(), WallMaterial());
    level.PlaceAsDots(spherePoints, layout.cellScale, motion::kFlatWallDepth);
    TurnToStart(layout.cellCount);
    if (stick) stick->SetActive(true);       // on the start cell, clear of every wall
    for (int i : walls) {
        const auto at = static_cast<size_t>(i);
        if (at >= level.cells.size()) continue;   // a level left smaller by a missing template
        if (BlockManager* cell = level.cells[at].get()) Level::RaiseStartingWall(*cell, buildSeconds_);
    }
    co_await Wait(buildSeconds_);
    co_await NextFrame();
    ReturnHome();
}

std::shared_ptr<Material> PlayerController::WallMaterial() const {
    if (wallMaterials.empty()) return nullptr;
    const auto world = static_cast<size_t>(currentWorld);
    return wallMaterials[world < wallMaterials.size() ? world : 0];   // an unknown world looks like world 0
}

// Every cell moves to its new place here anyway, so turning the ball at the same moment shows no
// jump. The idle spin turns about the axis through the stick, so the start cell stays under it
// until the first tap.
void PlayerController::TurnToStart(int cellCount) {
    const int start = StartCell(cellCount);
    if (!worldBall || !stickHolder || start < 0 || static_cast<size_t>(start) >= spherePoints.size()) return;
    const Vec3 ground = stickHolder->transform.TransformPoint(stickOffset) - homePosition;
    worldBall->transform.SetRotation(StartTurn(spherePoints[static_cast<size_t>(start)], ground));
    if (cellContainer) cellContainer->transform.SetLocalRotation(worldBall->transform.LocalRotation());
}

void PlayerController::ReturnHome() {
    if (cellContainer) cellContainer->transform.SetPosition(homePosition);
    if (worldBall) worldBall->transform.SetPosition(homePosition);
    playPhase = PlayPhase::Built;
    if (stickBlock) stickBlock->direction = 1;
}

}  // namespace ts
