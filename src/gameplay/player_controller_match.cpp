// The play controller as the two-player match logic sees it (MatchPlay): the flags it reads and
// writes, the match's attempt start, rebuild and end, and where avatars are placed.
#include "gameplay/block_manager.h"
#include "gameplay/level_layout.h"
#include "gameplay/motion_rules.h"
#include "gameplay/main_screen.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "services/match_flags.h"

namespace ts {

int PlayerController::ScreenGameState() const {
    const MainScreen* s = Screen();
    return s ? ToInt(s->gameState) : ToInt(GameState::Menu);
}

void PlayerController::SetScreenGameState(int state) {
    if (MainScreen* s = Screen()) s->SetGameState(static_cast<GameState>(state));
}

int PlayerController::LocalScore() const { return ScoreManager::Instance ? ScoreManager::Instance->score : 0; }

// Any phone's run, whatever its level: the densest layout, the spin's highest top speed, a dot
// a point. A dot floats above its cell, so it passes a little faster than the ground.
float PlayerController::FastestScoreRate(int score) const {
    static const float spacing = ClosestCellSpacing(kDensestCellCount);   // a constant of the layout, worked out once
    return motion::FastestDotRate(spinVectors[1], baseMaxSpinSpeed, score, spacing, kSphereRadius + 1);
}

void PlayerController::StartMatchAttempt() {
    MainScreen* s = Screen();
    if (!s) return;
    s->SetGameState(GameState::Over);
    s->MarkStartAllowed();
    StartAttempt();
}

void PlayerController::RebuildLevel() {
    if (buildRoutine) StopRoutine(buildRoutine);
    buildRoutine = StartRoutine(BuildLevelRoutine());
}

void PlayerController::EndMatchAttempt() { StartRoutine(EndAttemptRoutine()); }

void PlayerController::PlaySuccessSound() {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlaySound(sound->successSound, true, true, 1);
}

void PlayerController::ShowMatchPanel() {
    if (MainScreen* s = Screen()) s->ShowPanelObject(PanelObject::Match);
}

void PlayerController::OpenRoomPanel() {
    if (MainScreen* s = Screen()) s->OpenPanel(PanelFlow::Room);
}

// A match has no first tap: its run begins once the level is built and the countdown is over,
// turned once as the first tap of a solo run turns it, so a match plays like a solo run.
void PlayerController::BeginMatchRun() {
    playPhase = PlayPhase::Running;
    if (stickBlock) {
        stickBlock->SetCellState(CellState::Shielded);
        stickBlock->direction = -stickBlock->direction;
    }
    for (const Ref<BlockManager>& cell : cells)
        if (cell) cell->SetCellState(CellState::CurrentState);
}

}  // namespace ts
