#pragma once
// The heart of the main scene: which world and level are played, the level's cells on the ball,
// the stick, the spin and its reversal on a tap, success and failure, continues and hints.
//
// Split by job: player_controller.cpp (scene start, attempt start, the stick),
// player_controller_spin.cpp (the frame step: first tap, spin, turning the ball),
// player_controller_build.cpp (the build routine), player_controller_end.cpp (score, the end of
// an attempt, continues), player_controller_hints.cpp (hints). The level's cells are a Level;
// the screens are reached through MainScreen, and the screens reach this through PlayControl.
#include "gameplay/attempt_recorder.h"
#include "gameplay/level.h"
#include "gameplay/motion_rules.h"
#include "gameplay/play_control.h"
#include "platform/engine/engine.h"
#include "services/match_play.h"
#include "services/stick_list.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class BlockManager;
class MainScreen;

class PlayerController : public PlayControl, public LevelListener, public MatchPlay {
public:
    static constexpr float kStickParticleSpeed = -4;    // particles of a stick stream back along the path

    struct Statics {
        Ref<PlayerController> Instance;
    };
    static inline StaticState<Statics> playerStatics{"PlayerController"};
    static inline Ref<PlayerController>& Instance = playerStatics.value.Instance;

    Ref<MainScreen> screen;                             // the main scene's screens (wired with the scene)

    // Attempt.
    PlayPhase playPhase = PlayPhase::Building;
    std::string levelDescription;                       // seeds the walls
    float continuesAllowed = 0, continuesUsed = 0;
    int maxContinues = 1;
    float continueScoreStep = 10000;
    bool startHintShown = false;

    // Spin (designer values; see the main scene content for the tuned numbers).
    float spinSpeed = 1, maxSpinSpeed = 1.5f;
    float baseMaxSpinSpeed = 1.5f;
    float spinAcceleration = 0.05f;
    std::array<Vec3, 2> spinVectors{Vec3{0, 10, 0}, Vec3{40, 40, 0}};   // idle spin; play rates
    float skyboxSpinRate = 1;

    // Scene objects (designer).
    Ref<Object> worldBall, cellContainer, stickHolder, follower;
    Vec3 followerOffset{0, 0, 0};
    Prefab avatarTemplate;                              // a peer's avatar in two-player play
    Ref<Object> startHintHidden;                        // hidden while the start hint shows

    // Templates (designer).
    Prefab cellTemplate, collectEffectTemplate, explosionTemplate, trailTemplate;
    std::vector<std::shared_ptr<Material>> ballMaterials, wallMaterials;   // by world

    // Level.
    Level level;
    const std::vector<Ref<BlockManager>>& cells = level.cells;   // the level's cells, for the play's readers
    std::vector<Vec3> spherePoints;
    Vec3 homePosition{0, 0, 0};

    // Stick.
    Ref<Object> stick;
    Ref<BlockManager> stickBlock;
    Vec3 stickOffset{0, 0, 0.5f};
    Ref<Object> trail;
    int attemptStickId = 0;
    int spawnedStickId = -2;                            // -2 until a stick was spawned in this scene
    std::string unlockedText;                           // "StickUnlocked" as read
    std::vector<std::string> unlockedSticks;            // its entries, framed by empty ones (ReadStickList)
    std::vector<int> stickOrder;                        // shuffled entry indices
    int stickOrderPosition = -1;

    // Labels and controls (optional: the panels assign them).
    Ref<Text> remainingLabel, levelLabel, hintCountLabel, hintPriceLabel;
    Ref<Object> levelCaption;                           // says what levelLabel's "02-07" is
    Ref<Object> remainingCaption;                       // says that remainingLabel counts the dots left
    Ref<Button> hintButton;                             // with a child image "Image"
    Ref<Object> hintPanel;
    Ref<Text> hintNotice;                               // "Level 01-02 is open", for a moment after a hint
    bool hintButtonRetired = false;                     // an attempt ended: the button stays hidden
    Ref<Image> buyHintsImage, videoHintsImage;

    std::string levelFilePath;
    AttemptRecorder recorder;                           // the solo attempt as a replay, or one played back

    // Operations other parts call.
    void StartAttempt() override;                       // refused while playing or while start is not allowed
    void ContinueAttempt() override;                    // refused while playing
    void FailAttempt();                                 // a crash into an unshielded wall
    Routine EndAttemptRoutine();                        // sound, records, continue offer or result
    Routine BuildLevelRoutine();                        // clears the old level and lays out the new one
    void AddHints(int delta);                           // "HintTotal" += delta (saved when non-zero)
    bool CanContinueWithCoins() const override;
    bool ContinueWouldBeGranted() const override;       // ContinueAttempt would not refuse now
    bool CoinContinueNeedsSecondStick() const override;
    void ShowStickAtHome() override;                    // a model only: it takes no contacts
    void OnScoreChanged(int score);                     // the score listener
    void MarkStartHint() override { startHintShown = true; }
    void KeepStartTap() override {
        recorder.Mark(ReplayMark::StartKept);
        startTapKept_ = true;
    }
    void ShieldAfterPause() override;
    // Replays (player_controller_watch.cpp).
    void Watch(const Replay& replay);                   // the attempt starts in the next frame and plays back
    bool CanWatchLast() const override { return Solo() && (recorder.HasLast() || recorder.Over() || watchedAttempt_); }
    void WatchLast() override;
    bool Watching() const override { return watchPending_ || watchedAttempt_ || recorder.Armed(); }

    // Steps of the play.
    void LoadWorldAndLevel();                           // "World" and that world's record
    int ChooseStick();                                  // the stick id of this attempt
    void SpawnStick(int id);                            // under stickHolder, with particles and trail set up
    void RefreshHintButton();
    bool HintCanOpenALevel() const;                     // a solo world level at the frontier, no hint used yet
    Routine HintNoticeRoutine(std::string level);
    void UseHint() override;                            // the hint button
    void BuyHints() override;                           // hint panel: coins for hints
    void WatchVideoForHints() override;                 // hint panel: a video for hints
    void ClearLevelFile();                              // "LevelWorld_<world>.txt" written empty

    // What the level's blocks ask and report.
    GameState CurrentGameState() const override;
    void OnWallHit() override { FailAttempt(); }

    // What the two-player match logic asks (player_controller_match.cpp).
    int TwoPlayerFlag() const override { return isTwoPlayer; }
    void SetTwoPlayerFlag(int value) override { isTwoPlayer = value; }
    int ScreenGameState() const override;
    void SetScreenGameState(int state) override;
    void SetLevelDescription(std::string_view description) override { levelDescription.assign(description); }
    const std::string& CurrentLevelDescription() const override { return levelDescription; }
    int AttemptStickId() const override { return attemptStickId; }
    int LocalScore() const override;
    float FastestScoreRate(int score) const override;
    void StartMatchAttempt() override;
    void RebuildLevel() override;
    void EndMatchAttempt() override;
    void StartGameMusic() override;
    void PlaySuccessSound() override;
    void ShowMatchPanel() override;
    void OpenRoomPanel() override;
    Object* Stick() const override { return stick.get(); }
    Object* StickHolder() const override { return stickHolder.get(); }
    const Prefab& AvatarTemplate() const override { return avatarTemplate; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    MainScreen* Screen() const;
    void RegisterRewardRoute();
    void ReadUnlockedSticks();
    void FindNextStickPrice();
    void SetLabels();                                   // level label, target and remaining count
    void CountFrontierAttempt();
    void SetBannerForStart();
    void ShowStartHint();
    void AttachTrail(Object& stickObject);
    void BeginRun(MainScreen& screen);                  // the first tap of an attempt or after a continue
    void BeginMatchRun();                               // a match run starts without a tap
    bool TakeStartTap(bool tapped, const MainScreen& screen);   // this frame's tap, or the one kept during the build
    Vec3 RunningSpin(bool tapped);                      // speeds up, reverses on a tap
    void Turn(Vec3 eulerStep);                          // ball, cells, follower and sky
    void SaveSuccess();
    void Explode();
    bool OfferContinue() const;
    int HintTotal() const;
    void OpenHintPanel(MainScreen& screen);
    void ColourHintPanel(const MainScreen& screen);
    void ReturnHome();                                  // the built level back at the ball's home
    void TurnToStart(int cellCount);                    // the start cell under the stick
    void PopScoreLabel();                               // a short scale pulse of the score
    std::shared_ptr<Material> WallMaterial() const;

    bool KeyTapReachesPlay() const;                     // no panel lies over the middle of the screen
    void StartEndRoutine();
    bool QuickRetry() const;                            // the setting; a match keeps both phones' pace

    bool StartDueWatch(MainScreen& screen);            // a watch asked for in the last frame starts now
    bool SkipWatch(bool pressed);                       // a press while watching ends the watching

    bool watchPending_ = false;
    bool watchedAttempt_ = false;                       // the attempt on the screen is a replay (played or skipped)
    uint64_t watchFrame_ = 0;                           // the frame a watch asked for starts in: the next one
    RoutineId buildRoutine;
    RoutineId endRoutine;                               // the end of the last attempt, until it has run
    // A tap while the level is still being built is the player's start: it is kept and starts
    // the run in the frame the level is ready. The press that started the attempt is not one.
    bool startTapKept_ = false;
    uint64_t attemptStartFrame_ = 0;
    float buildSeconds_ = motion::kBuildTime;           // the old level's sink and the new walls' rise
    RoutineId hintNoticeRoutine;
};

}  // namespace ts
