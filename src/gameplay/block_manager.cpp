// The blocks' timed states and the stick's contact rule.
#include "gameplay/block_manager.h"

#include "gameplay/level.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"

namespace ts {

// Drives the timed states of cells and the stick's shield, and turns the stick's contacts into
// collected dots and reported crashes. While the level is in play, Update counts stateTimer down:
// an uncollected dot raises a wall, which then stands until something such as BeginSink moves it
// on, and a sunk wall becomes a dot again. BeginRaise also has the level sink its first wall.
// Without a level the state reads as Menu, so neither timers nor contact effects run.
GameState BlockManager::CurrentGameState() const {
    return level_ ? level_->CurrentGameState() : GameState::Menu;
}

void BlockManager::ShowPart(const Ref<Object>& part, bool shown) {
    if (part) part->SetActive(shown);
}

// A stick accepts Shielded alone, and a repeat restarts the full shield time. For a cell,
// kCurrentState is first replaced by the present state, so it restarts a dot or a wall but is
// refused while the cell is raising, sinking or cleared.
void BlockManager::SetCellState(CellState n) {
    if (IsStick()) {
        if (n != CellState::Shielded) return;
        cellState = CellState::Shielded;
        stateTimer = kShieldTime;
        return;
    }
    if (role != kCell) return;
    if (n == kCurrentState) n = cellState;
    if (n != kDot && n != kWall) return;
    cellState = n;
    stateTimer = n == kDot ? kDotLife : kWallLife;
    ShowPart(dotPart, n == kDot);
    ShowPart(wallPart, n == kWall);
}

void BlockManager::StopWallTweens() {
    for (TweenId& id : wallTweens_) {
        if (id) E().tweens.Kill(id);
        id = {};
    }
}

void BlockManager::KeepWallTween(TweenRef tween) {
    for (TweenId& id : wallTweens_)
        if (!id || !E().tweens.IsActive(id)) {
            id = tween.Id();
            return;
        }
    E().tweens.Kill(wallTweens_[0]);   // never more than two at once; the older one gives way
    wallTweens_[0] = wallTweens_[1];
    wallTweens_[1] = tween.Id();
}

void BlockManager::BeginRaise(BlockManager& block) {
    block.cellState = kRaising;
    block.stateTimer = kRaiseTime;
    if (Object* wall = block.wallPart.get()) {
        wall->SetActive(true);
        Tweens& tweens = E().tweens;
        // Old tweens are stopped before the scale is reset, or a sinking wall's tween would go on
        // pulling at z. The new pair works on separate axes, so x and y can fill out in
        // kSpreadTime while z grows for the whole raise.
        block.StopWallTweens();
        wall->transform.SetLocalScale({0, 0, 0});
        block.KeepWallTween(tweens.Scale(*wall, {1, 1, 0}, kSpreadTime, axes::XY));
        block.KeepWallTween(tweens.Scale(*wall, {0, 0, 1}, block.stateTimer, axes::Z));
    }
    SinkFirstWall();
}

void BlockManager::SinkFirstWall() {
    if (level_) level_->SinkFirstWall();
}

void BlockManager::BeginSink() {
    cellState = kSinking;
    stateTimer = kSinkTime;
    if (Object* wall = wallPart.get()) {
        wall->SetActive(true);
        StopWallTweens();
        // Only z is tweened; the wall part stays shown until the timer runs out and
        // SetCellState(kDot) hides it.
        KeepWallTween(E().tweens.Scale(*wall, {0, 0, kSunkDepth}, kSinkTime, axes::Z));
    }
}

void BlockManager::Update() {
    if (role != kCell && !IsStick()) return;
    if (!InPlay(CurrentGameState())) return;
    const float dt = GameTime().Delta();
    if (role == kCell) UpdateCell(dt);
    else UpdateStick(dt);
}

// At most one change happens per frame, and time left over is dropped: a timer of 0.01 less a step
// of 0.03 ends at -0.02, and the next state starts with its full time.
void BlockManager::UpdateCell(float dt) {
    stateTimer -= dt;
    if (stateTimer > 0) return;
    switch (cellState) {
        case CellState::Dot: BeginRaise(*this); break;          // an uncollected dot turns into a wall
        case CellState::Raising: SetCellState(kWall); break;    // the wall stands
        case CellState::Sinking: SetCellState(kDot); break;     // the sunk wall gives way to a dot
        default: break;                                         // cleared and standing walls just count on
    }
}

void BlockManager::UpdateStick(float dt) {
    if (cellState != CellState::Shielded) return;
    stateTimer -= dt;
    if (stateTimer <= 0) cellState = CellState::Unshielded;
}

void BlockManager::OnContactBegin(Collider& mine, Collider& other) {
    if (!IsStick()) return;                             // only the stick reacts
    BlockManager* touched = other.object().Get<BlockManager>();
    // Both sides must be in a state that takes contacts, so a cleared or otherwise inactive part
    // is passed through.
    if (!touched || !TakesContacts(cellState) || !TakesContacts(touched->cellState)) return;
    if (touched->role == role) {                        // stick against stick: never again
        E().physics.IgnorePair(mine, other);
        return;
    }
    if (CurrentGameState() != GameState::Running) return;
    if (touched->role == kWallPart) {
        // A shield cancels the crash but not the collecting of dots below.
        if (!Shielded() && level_) level_->ReportWallHit();
    } else if (touched->role == kDotPart) {
        Collect(*touched);
    }
}

// Sound and score each work without the other; the level hears of the dot last, after the score
// has risen.
void BlockManager::Collect(BlockManager& dot) {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlaySound(sound->collectSound, false, true, 1);
    if (ScoreManager::Instance) ScoreManager::Instance->AddScore(1);
    if (level_) level_->CollectDot(*this, dot);   // contacts only count inside a level
}

}  // namespace ts
