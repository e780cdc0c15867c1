#pragma once
// Every block of the main scene: the stick, each cell of the sphere, and a cell's dot and wall
// parts. `role` says which. A cell carries its life cycle (dot, raising wall, wall, sinking wall);
// the stick its shield and spin direction and the contact rules that make the game. Cells and the
// stick belong to a Level, which they ask for the game state and report a crash to.
#include "gameplay/motion_rules.h"
#include "gameplay/play_ids.h"
#include "platform/engine/engine.h"

#include <array>

namespace ts {

class Level;

class BlockManager : public Component {
public:
    // Short names of the roles and states for the play code and its readers.
    static constexpr BlockRole kStick = BlockRole::Stick, kCell = BlockRole::Cell, kDotPart = BlockRole::DotPart,
                               kWallPart = BlockRole::WallPart, kTrailStick = BlockRole::TrailStick;
    static constexpr CellState kCleared = CellState::Cleared, kDot = CellState::Dot, kRaising = CellState::Raising,
                               kWall = CellState::Wall, kSinking = CellState::Sinking;
    static constexpr CellState kCurrentState = CellState::CurrentState;
    // Timings, seconds (the motion rules own them).
    static constexpr float kShieldTime = motion::kShieldTime, kDotLife = motion::kDotLife,
                           kRaiseTime = motion::kRaiseTime, kWallLife = motion::kWallLife, kSinkTime = motion::kSinkTime;
    static constexpr float kSpreadTime = motion::kSpreadTime;   // a rising wall's x and y reach full size
    static constexpr float kSunkDepth = motion::kSunkDepth;     // z scale of a wall that has sunk

    BlockRole role = BlockRole::Cell;               // designer
    CellState cellState = CellState::Cleared;       // negative: no contacts
    int direction = 1;                              // stick: sign of the spin's vertical part
    float stateTimer = 0;
    Ref<Object> dotPart, wallPart;                  // designer: this cell's parts (a part: its cell's)

    bool IsStick() const { return role == BlockRole::Stick || role == BlockRole::TrailStick; }
    bool Shielded() const { return cellState == CellState::Shielded; }

    void SetCellState(CellState n);                 // stick: Shielded; cell: Dot, Wall, CurrentState restarts
    void BeginRaise(BlockManager& block);           // that block starts raising its wall; first wall sinks
    void SinkFirstWall();                           // the first standing wall of the level sinks
    void BeginSink();                               // this standing wall starts sinking
    // The wall part's tweens are all started through these, so stopping them is a look-up by id
    // rather than a search of every running tween (a rebuild stops 228 cells' tweens at once).
    void StopWallTweens();
    void KeepWallTween(TweenRef tween);

    void AttachTo(Level* level) { level_ = level; }   // the level this cell or stick belongs to

    void Update() override;
    void OnContactBegin(Collider& mine, Collider& other) override;

private:
    GameState CurrentGameState() const;
    void UpdateCell(float dt);
    void UpdateStick(float dt);
    void Collect(BlockManager& dot);
    static void ShowPart(const Ref<Object>& part, bool shown);

    Level* level_ = nullptr;                        // cleared by the level when it goes
    std::array<TweenId, 2> wallTweens_{};
};

}  // namespace ts
