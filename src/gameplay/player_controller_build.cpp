// The play controller: laying a level out on the ball (the build routine and its cell reuse).
#include "gameplay/block_manager.h"
#include "gameplay/level_layout.h"
#include "gameplay/motion_rules.h"
#include "gameplay/player_controller.h"

namespace ts {
namespace {

constexpr float kClearTime = motion::kBuildTime;            // old walls sink, new walls rise, in this time
constexpr float kFlatWallDepth = motion::kFlatWallDepth;    // z scale of a wall part before it rises

}  // namespace

Routine PlayerController::BuildLevelRoutine() {
    if (!cells.empty()) {                    // an old level sinks first
        ClearCellsForRebuild();
        co_await Wait(kClearTime);
    }
    const Layout layout = LayoutFor(currentWorld, currentLevel);
    SpherePoints(layout.cellCount, spherePoints);
    const std::vector<int> walls = WallIndices(levelDescription, layout);
    ResizeCells(layout.cellCount);
    PlaceCellsAsDots(layout.cellScale);
    for (int i : walls)
        if (BlockManager* cell = cells[static_cast<size_t>(i)].get()) RaiseStartingWall(*cell);
    co_await Wait(kClearTime);
    co_await NextFrame();
    ReturnHome();
}

void PlayerController::ClearCellsForRebuild() {
    for (const Ref<BlockManager>& ref : cells) {
        BlockManager* cell = ref.get();
        if (!cell) continue;
        if (cell->dotPart) cell->dotPart->SetActive(false);
        if (cell->cellState > 0 && cell->wallPart) {   // walls still rising stop before they sink
            cell->StopWallTweens();
            cell->KeepWallTween(E().tweens.Scale(*cell->wallPart, {0, 0, BlockManager::kSunkDepth}, kClearTime, axes::Z));
        }
        cell->cellState = BlockManager::kCleared;
    }
}

std::shared_ptr<Material> PlayerController::WallMaterial() const {
    if (wallMaterials.empty()) return nullptr;
    const auto world = static_cast<size_t>(currentWorld);
    return wallMaterials[world < wallMaterials.size() ? world : 0];   // an unknown world looks like world 0
}

// Only the difference in count is created or destroyed; kept cells keep their wall material.
void PlayerController::ResizeCells(int count) {
    const auto wanted = static_cast<size_t>(count < 0 ? 0 : count);
    World& world = object().world();
    while (cells.size() > wanted) {
        if (BlockManager* cell = cells.back().get()) world.Destroy(&cell->object());
        cells.pop_back();
    }
    if (cells.size() < wanted) cells.reserve(wanted);
    const std::shared_ptr<Material> material = WallMaterial();
    while (cells.size() < wanted) {
        Object* made = world.Instantiate(cellTemplate, cellContainer.get());
        BlockManager* cell = made ? made->Get<BlockManager>() : nullptr;
        if (!cell) {
            if (made) world.Destroy(made);
            return;                          // no usable template: the level stays smaller
        }
        if (cell->wallPart && material)
            if (auto* renderer = cell->wallPart->GetInChildren<MeshRenderer>(true)) renderer->material = material;
        cells.emplace_back(cell);
    }
}

void PlayerController::PlaceCellsAsDots(float cellScale) {
    const size_t n = cells.size() < spherePoints.size() ? cells.size() : spherePoints.size();
    for (size_t i = 0; i < n; ++i) {
        BlockManager* cell = cells[i].get();
        if (!cell) continue;
        Transform& t = cell->object().transform;
        t.SetLocalScale({cellScale, cellScale, t.LocalScale().z});
        const Vec3 p = spherePoints[i] * -kSphereRadius;
        t.SetLocalPosition(p);
        t.SetLocalRotation(LookRotation(-p));   // forward toward the container's origin
        if (Object* wall = cell->wallPart.get()) {
            cell->StopWallTweens();   // a clear's sink may not have written its last step yet
            wall->transform.SetLocalScale({1, 1, kFlatWallDepth});
            wall->SetActive(false);
        }
        if (cell->dotPart) cell->dotPart->SetActive(true);
        cell->cellState = BlockManager::kDot;
        cell->stateTimer = BlockManager::kDotLife;
    }
}

void PlayerController::RaiseStartingWall(BlockManager& cell) {
    cell.cellState = BlockManager::kWall;
    if (cell.dotPart) cell.dotPart->SetActive(false);
    if (Object* wall = cell.wallPart.get()) {
        wall->SetActive(true);
        cell.KeepWallTween(E().tweens.Scale(*wall, {0, 0, 1}, kClearTime, axes::Z).SetEase(Ease::OutBack));
    }
}

void PlayerController::ReturnHome() {
    if (cellContainer) cellContainer->transform.SetPosition(homePosition);
    if (worldBall) worldBall->transform.SetPosition(homePosition);
    playPhase = 0;
    if (stickBlock) stickBlock->direction = 1;
}

}  // namespace ts
