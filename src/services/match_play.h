#pragma once
// MatchPlay: what the two-player match logic asks of the play of the main scene. The play
// controller is the one implementation and enrols itself in MatchFlags while it lives; the match
// logic includes this header, never the play's, so the two change apart.
#include <string>
#include <string_view>

namespace ts {

class Object;
struct Prefab;

class MatchPlay {
public:
    virtual ~MatchPlay() = default;

    virtual int TwoPlayerFlag() const = 0;                  // isTwoPlayer
    virtual void SetTwoPlayerFlag(int value) = 0;
    virtual int ScreenGameState() const = 0;                // gameState of the main screen, as its number
    virtual void SetScreenGameState(int state) = 0;
    virtual void SetLevelDescription(std::string_view description) = 0;
    virtual const std::string& CurrentLevelDescription() const = 0;
    virtual int AttemptStickId() const = 0;
    virtual int LocalScore() const = 0;                     // the score of the running attempt
    // The most points a second any phone's run can make once its score is `score`.
    virtual float FastestScoreRate(int score) const = 0;

    virtual void StartAttempt() = 0;                        // as the play button would
    // A match start: the attempt begins even if the last one's result still holds the start
    // back, so that its level is built from the match's seed.
    virtual void StartMatchAttempt() = 0;
    virtual void RebuildLevel() = 0;                        // the build routine once more
    virtual void EndMatchAttempt() = 0;                     // the end-of-attempt routine
    virtual void StartGameMusic() = 0;
    virtual void PlaySuccessSound() = 0;                    // past the per-sound limit, shared volume, volume 1
    virtual void ShowMatchPanel() = 0;                      // the match display
    virtual void OpenRoomPanel() = 0;

    // Where peers' avatars live.
    virtual Object* Stick() const = 0;
    virtual Object* StickHolder() const = 0;
    virtual const Prefab& AvatarTemplate() const = 0;
};

}  // namespace ts
