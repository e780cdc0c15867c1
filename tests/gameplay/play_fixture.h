#pragma once
// A main scene in a headless game: the play world, score and sound, with the world and level a
// player would have chosen.
#include "gameplay/block_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "support/game_fixture.h"

#include <vector>

namespace ts::test {

class PlayTest : public GameTest {
protected:
    // Chooses the world and level as the selection scenes would, then loads the main scene.
    void LoadPlay(int world = 1, int level = 1);
    void ChooseWorldAndLevel(int world, int level, int maxLevel = -1, int frontierAttempts = 0);
    void StartAttempt();                 // as the restart button: any earlier attempt is over
    void WaitUntilBuilt();               // the level is laid out: ready for the first tap
    void Tap() { game().PressKey(Key::Space); game().Frame(); }   // one frame with a tap
    void RunUntilOver(float maxSeconds = 60);

    PlayerController& play() { return *PlayerController::Instance; }
    MainController& main() { return *MainController::Instance; }
    ScoreManager& score() { return *ScoreManager::Instance; }
    SoundManager& sound() { return *SoundManager::Instance; }
    BlockManager& stick() { return *play().stickBlock; }
    std::vector<BlockManager*> Cells();
    int CountState(CellState state);
    // A wall (or dot) of the level placed on the stick's contact sphere, as if the ball carried it there.
    BlockManager& CellUnderStick(CellState state);
};

}  // namespace ts::test
