#pragma once
// Level: the cells of the level on the ball, in the order their standing walls give way, and the
// operations the contact rule needs: collect a dot, raise a wall, sink the first standing wall.
// The play controller owns it and builds it; every cell and the stick are handed it, and it
// reports to the play through LevelListener, so the blocks never reach the controllers.
#include "gameplay/play_ids.h"
#include "platform/engine/engine.h"

#include <memory>
#include <vector>

namespace ts {

class BlockManager;

// What the level's blocks report to the attempt around them, and the one thing they ask of it.
class LevelListener {
public:
    virtual ~LevelListener() = default;
    virtual GameState CurrentGameState() const = 0;   // cells and contacts act only while an attempt is on
    virtual void OnWallHit() = 0;                     // an unshielded stick touched a wall
};

class Level {
public:
    Level() = default;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level();                                         // its blocks let go of it

    std::vector<Ref<BlockManager>> cells;             // the first standing wall in this order sinks first
    Prefab collectEffectTemplate;                     // flies from a collected dot to the stick
    LevelListener* listener = nullptr;

    void Adopt(BlockManager& block);                  // a cell or the stick of this level
    GameState CurrentGameState() const { return listener ? listener->CurrentGameState() : GameState::Menu; }
    void ReportWallHit();
    void CollectDot(BlockManager& stick, BlockManager& dot);   // effect, dot hidden, its cell raises
    void SinkFirstWall();

    // Building.
    void ClearForRebuild(float sinkSeconds);          // dots hide, walls sink, every cell cleared
    bool Resize(int count, World& world, const Prefab& cellTemplate, Object* container,
                const std::shared_ptr<Material>& wallMaterial);   // false: the template made no cell
    void PlaceAsDots(const std::vector<Vec3>& points, float cellScale, float flatDepth);
    static void RaiseStartingWall(BlockManager& cell, float seconds);

private:
    void SpawnCollectEffect(BlockManager& stick, BlockManager& dot);
    Ref<BlockManager> stick_;
};

}  // namespace ts
