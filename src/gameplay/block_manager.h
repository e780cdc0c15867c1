#pragma once
// Every block of the main scene: the stick, each cell of the sphere, and a cell's dot and wall
// parts. `role` says which. A cell carries its life cycle (dot, raising wall, wall, sinking wall);
// the stick its shield and spin direction and the contact rules that make the game.
#include "platform/engine/engine.h"

#include <array>

namespace ts {

class BlockManager : public Component {
public:
    // Roles.
    static constexpr int kStick = 1, kCell = 2, kDotPart = 3, kWallPart = 20, kTrailStick = 1000;
    // Cell states (on the stick: kRaising means shielded).
    static constexpr int kCleared = 0, kDot = 1, kRaising = 2, kWall = 10, kSinking = 12;
    static constexpr int kCurrentState = -10;      // SetCellState: restart the timer of the state it is in
    // Timings, seconds.
    static constexpr float kShieldTime = 3, kDotLife = 6, kRaiseTime = 3, kWallLife = 6, kSinkTime = 3;
    static constexpr float kSpreadTime = 0.2f;     // a rising wall's x and y reach full size
    static constexpr float kSunkDepth = 0.001f;    // z scale of a wall that has sunk

    int role = kCell;                               // designer
    int cellState = kCleared;                       // negative: no contacts
    int direction = 1;                              // stick: sign of the spin's vertical part
    float stateTimer = 0;
    Ref<Object> dotPart, wallPart;                  // designer: this cell's parts (a part: its cell's)

    bool IsStick() const { return role == kStick || role == kTrailStick; }
    bool Shielded() const { return cellState == kRaising; }

    void SetCellState(int n);                       // stick: 2 shields; cell: 1 dot, 10 wall, -10 restart
    void BeginRaise(BlockManager& block);           // that block starts raising its wall; first wall sinks
    void SinkFirstWall();                           // the first standing wall of the level sinks
    // The wall part's tweens are all started through these, so stopping them is a look-up by id
    // rather than a search of every running tween (a rebuild stops 228 cells' tweens at once).
    void StopWallTweens();
    void KeepWallTween(TweenRef tween);

    void Update() override;
    void OnContactBegin(Collider& mine, Collider& other) override;

private:
    void UpdateCell(float dt);
    void UpdateStick(float dt);
    void Collect(BlockManager& dot);
    static void ShowPart(const Ref<Object>& part, bool shown);

    std::array<TweenId, 2> wallTweens_{};
};

}  // namespace ts
