#pragma once
// The heart of the main scene: which world and level are played, the level's cells on the ball,
// the stick, the spin and its reversal on a tap, success and failure, continues and hints.
#include "platform/engine/engine.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class BlockManager;
class MainController;

class PlayerController : public Component {
public:
    static constexpr int kLastLevel = 100;
    static constexpr float kStickParticleSpeed = -4;    // particles of a stick stream back along the path

    // Play statics: they live across scene loads.
    static inline Ref<PlayerController> Instance;
    static inline int currentWorld = 0, currentLevel = 0, maxLevel = 0, frontierAttempts = 0;
    static inline int worldMax = 0;
    static inline int targetCount = 0;                  // dots for success; 0 endless
    static inline int hintUsed = 0;                     // a skip hint was used while the app runs
    static inline int nextStickPrice = 100;             // price of the first locked stick
    static void ResetStatics();

    // Two-player.
    int isTwoPlayer = 0;

    // Attempt.
    int playPhase = -1;                                 // -1 building, 0 built and waiting, 1 running
    int succeeded = 0;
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
    Ref<Image> backgroundImage;                         // tinted by the panels' colour tween
    Ref<Camera> sceneCamera;
    Prefab avatarTemplate;                              // a peer's avatar in two-player play
    Ref<Object> startHintHidden;                        // hidden while the start hint shows

    // Templates (designer).
    Prefab cellTemplate, collectEffectTemplate, explosionTemplate, trailTemplate;
    std::vector<std::shared_ptr<Material>> ballMaterials, wallMaterials;   // by world

    // Level.
    std::vector<Ref<BlockManager>> cells;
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
    std::vector<std::string> unlockedSticks;            // its comma-split entries
    std::vector<int> stickOrder;                        // shuffled entry indices
    int stickOrderPosition = -1;

    // Labels and controls (optional: the panels assign them).
    Ref<Text> remainingLabel, levelLabel, hintCountLabel, hintPriceLabel;
    Ref<Button> hintButton;                             // with a child image "Image"
    Ref<Object> hintPanel;
    Ref<Image> buyHintsImage, videoHintsImage;

    std::string levelFilePath;

    // Operations other parts call.
    void StartAttempt();                                // refused while playing or while start is not allowed
    void ContinueAttempt();                             // refused while playing
    void FailAttempt();                                 // a crash into an unshielded wall
    Routine EndAttemptRoutine();                        // sound, records, continue offer or result
    Routine BuildLevelRoutine();                        // clears the old level and lays out the new one
    void AddHints(int delta);                           // "HintTotal" += delta (saved when non-zero)
    bool CanContinueWithCoins() const;
    bool ContinueWouldBeGranted() const;                // ContinueAttempt would not refuse now
    void OnScoreChanged(int score);                     // the score listener

    // Steps of the play.
    void LoadWorldAndLevel();                           // "World" and that world's record
    int ChooseStick();                                  // the stick id of this attempt
    void SpawnStick(int id);                            // under stickHolder, with particles and trail set up
    void StartGameMusic();
    void RefreshHintButton();
    void UseHint();                                     // the hint button
    void BuyHints();                                    // hint panel: coins for hints
    void WatchVideoForHints();                          // hint panel: a video for hints
    void ClearLevelFile();                              // "LevelWorld_<world>.txt" written empty

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RegisterRewardRoute();                         // what a finished video grants in this scene
    void ReadUnlockedSticks();
    void FindNextStickPrice();
    void SetLabels();                                   // level label, target and remaining count
    void CountFrontierAttempt();
    void SetBannerForStart();
    void ShowStartHint();
    void AttachTrail(Object& stickObject);
    void BeginRun(MainController& mc);                  // the first tap of an attempt or after a continue
    Vec3 RunningSpin(bool tapped);                      // speeds up, reverses on a tap
    void Turn(Vec3 eulerStep);                          // ball, cells, follower and sky
    void SaveSuccess();
    void Explode();
    bool OfferContinue() const;
    int HintTotal() const;
    void ReturnToPanelState(MainController& mc);
    void OpenHintPanel(MainController& mc);
    void ColourHintPanel(const MainController& mc);
    // Build steps.
    void ClearCellsForRebuild();
    void ResizeCells(int count);
    void PlaceCellsAsDots(float cellScale);
    void RaiseStartingWall(BlockManager& cell);
    void ReturnHome();
    std::shared_ptr<Material> WallMaterial() const;

    bool KeyTapReachesPlay() const;                     // no panel lies over the middle of the screen
    void StartEndRoutine();

    RoutineId buildRoutine;
    RoutineId endRoutine;                               // the end of the last attempt, until it has run
};

}  // namespace ts
