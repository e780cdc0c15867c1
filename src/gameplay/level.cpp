// The level's cells: collecting, raising, sinking, and laying them out for a build.
#include "gameplay/level.h"

#include "gameplay/block_manager.h"
#include "gameplay/level_layout.h"

namespace ts {
namespace {

constexpr float kCollectFlight = 0.25f;     // a collect effect reaches the stick in this
constexpr float kCollectEffectLife = 5;

void ShowPart(const Ref<Object>& part, bool shown) {
    if (part) part->SetActive(shown);
}

}  // namespace

Level::~Level() {
    for (const Ref<BlockManager>& cell : cells)
        if (cell) cell->AttachTo(nullptr);
    if (stick_) stick_->AttachTo(nullptr);
}

void Level::Adopt(BlockManager& block) {
    block.AttachTo(this);
    if (block.IsStick()) stick_ = &block;
}

void Level::ReportWallHit() {
    if (listener) listener->OnWallHit();
}

void Level::CollectDot(BlockManager& stick, BlockManager& dot) {
    SpawnCollectEffect(stick, dot);
    ShowPart(dot.dotPart, false);                       // it cannot be touched again until it shows anew
    // The raise belongs to the dot's cell: raising the part block itself would leave the cell a
    // dot whose timer later regrows the standing wall from nothing and sinks a second wall.
    BlockManager* cell = dot.object().Parent() ? dot.object().Parent()->Get<BlockManager>() : nullptr;
    stick.BeginRaise(cell && cell->role == BlockRole::Cell ? *cell : dot);
}

void Level::SpawnCollectEffect(BlockManager& stick, BlockManager& dot) {
    if (!collectEffectTemplate || !dot.dotPart) return;
    World& world = stick.object().world();
    Object* effect = world.Instantiate(collectEffectTemplate, stick.object().Parent());
    if (!effect) return;
    effect->transform.SetPosition(dot.dotPart->transform.Position());
    Ref<Object> fx(effect);
    E().tweens.Move(*effect, stick.transform().Position(), kCollectFlight).OnComplete([fx] {
        if (!fx) return;
        if (auto* particles = fx->GetInChildren<ParticleSystem>()) particles->Play();
        if (Object* first = fx->Child(0)) fx->world().Destroy(first);
    });
    world.Destroy(effect, kCollectEffectLife);
}

void Level::SinkFirstWall() {
    for (const Ref<BlockManager>& ref : cells) {
        BlockManager* cell = ref.get();
        if (!cell || cell->cellState != CellState::Wall) continue;
        cell->BeginSink();
        return;
    }
}

// ---- Building ----------------------------------------------------------------------------------

void Level::ClearForRebuild(float sinkSeconds) {
    for (const Ref<BlockManager>& ref : cells) {
        BlockManager* cell = ref.get();
        if (!cell) continue;
        if (cell->dotPart) cell->dotPart->SetActive(false);
        if (ShowsAPart(cell->cellState) && cell->wallPart) {   // walls still rising stop before they sink
            cell->StopWallTweens();
            cell->KeepWallTween(E().tweens.Scale(*cell->wallPart, {0, 0, BlockManager::kSunkDepth}, sinkSeconds, axes::Z));
        }
        cell->cellState = CellState::Cleared;
    }
}

// Only the difference in count is created or destroyed; kept cells keep their wall material.
bool Level::Resize(int count, World& world, const Prefab& cellTemplate, Object* container,
                   const std::shared_ptr<Material>& wallMaterial) {
    const auto wanted = static_cast<size_t>(count < 0 ? 0 : count);
    while (cells.size() > wanted) {
        if (BlockManager* cell = cells.back().get()) world.Destroy(&cell->object());
        cells.pop_back();
    }
    if (cells.size() < wanted) cells.reserve(wanted);
    while (cells.size() < wanted) {
        Object* made = world.Instantiate(cellTemplate, container);
        BlockManager* cell = made ? made->Get<BlockManager>() : nullptr;
        if (!cell) {
            if (made) world.Destroy(made);
            return false;                    // no usable template: the level stays smaller
        }
        if (cell->wallPart && wallMaterial)
            if (auto* renderer = cell->wallPart->GetInChildren<MeshRenderer>(true)) renderer->material = wallMaterial;
        Adopt(*cell);
        cells.emplace_back(cell);
    }
    return true;
}

void Level::PlaceAsDots(const std::vector<Vec3>& points, float cellScale, float flatDepth) {
    const size_t n = cells.size() < points.size() ? cells.size() : points.size();
    for (size_t i = 0; i < n; ++i) {
        BlockManager* cell = cells[i].get();
        if (!cell) continue;
        Transform& t = cell->object().transform;
        t.SetLocalScale({cellScale, cellScale, t.LocalScale().z});
        const Vec3 p = points[i] * -kSphereRadius;
        t.SetLocalPosition(p);
        t.SetLocalRotation(LookRotation(-p));   // forward toward the container's origin
        if (Object* wall = cell->wallPart.get()) {
            cell->StopWallTweens();   // a clear's sink may not have written its last step yet
            wall->transform.SetLocalScale({1, 1, flatDepth});
            wall->SetActive(false);
        }
        if (cell->dotPart) cell->dotPart->SetActive(true);
        cell->cellState = CellState::Dot;
        cell->stateTimer = BlockManager::kDotLife;
    }
}

void Level::RaiseStartingWall(BlockManager& cell, float seconds) {
    cell.cellState = CellState::Wall;
    if (cell.dotPart) cell.dotPart->SetActive(false);
    if (Object* wall = cell.wallPart.get()) {
        wall->SetActive(true);
        cell.KeepWallTween(E().tweens.Scale(*wall, {0, 0, 1}, seconds, axes::Z).SetEase(Ease::OutBack));
    }
}

}  // namespace ts
