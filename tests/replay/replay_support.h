#pragma once
// Attempts recorded the way a player makes them: the bot, or a tapper that presses at random
// frames (and may continue after a crash, or pause the run), in a headless game of the whole
// main scene. Every recorded attempt comes back as the replay the game kept.
#include "app/autoplay_bot.h"
#include "gameplay/replay_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ts::test {

struct BotRun {
    uint64_t seed = 1;
    int world = 1, level = 1, attempts = 1;
    bool quickRetry = false;     // the setting: a short build, the result at once
};

struct TapperRun {
    uint64_t seed = 1;
    int world = 1;
    float tapChance = 0.04f;     // per frame once the level is built
    bool continueOnce = false;   // a continue 1.2 s after the first crash
    int pauseAtFrame = -1;       // the pause card opens here and is resumed at once (3 s countdown)
    float frameSeconds = 1.f / 60.f;
    bool jitter = false;         // frames of a measured clock: each a little different
    bool quickRetry = false;     // the setting on, and the press that started the attempt kept as its run's start
};

// One tapped attempt, then the result panel's Watch: what the watched attempt came to, and what
// the player's saves were before and after the watching.
struct WatchedAgain {
    std::vector<Replay> kept;              // what the game kept: the attempt alone, not its watching
    bool ended = false;
    int score = 0;
    uint32_t endFrame = 0;
    uint64_t stateHash = 0;
    bool resultShownAfter = false;         // the result panel came back at the end
    int watchFrames = 0;                   // frames of the game the watching took
    std::string savesBefore, savesAfter;   // coins, plays, the world's record, the best score
};
// `presses` during the watching: 1 doubles its speed, 2 skip the rest.
WatchedAgain RecordAndWatch(const TapperRun& run, int presses = 0);

std::vector<Replay> RecordBot(const BotRun& run, std::vector<AttemptResult>* results = nullptr);
std::vector<Replay> RecordTapper(const TapperRun& run);

}  // namespace ts::test
