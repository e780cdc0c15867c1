#pragma once
// GlobalGameHelper: the game-wide constants, prices, the level-pack id, screen metrics, camera
// fitting and the merge rules of the cloud copy. A persistent component of the first scene.
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "services/static_state.h"
#include "services/build_settings.h"

#include <string>
#include <vector>

namespace ts {

class Camera;

class GlobalGameHelper : public Component {
public:
    struct Statics {
        Ref<GlobalGameHelper> Instance;
        float screenHeightUnits = 0;             // main camera pixel height / width * 1024
        std::string packId;                      // level-pack id, chosen when the first helper is created
        std::string serviceIdPrefix = DefaultBuildSettings().serviceIdPrefix;   // prefix of generated leaderboard ids
        int levelReportThreshold = DefaultBuildSettings().levelReportThreshold;   // completed levels above it go to leaderboard 1
        int lastColorIndex = 0;                  // palette index picked last
    };
    static inline StaticState<Statics> statics{"GlobalGameHelper"};
    static inline Ref<GlobalGameHelper>& Instance = statics.value.Instance;

    static constexpr int LevelsPerWorld = 100;   // levels of every level world
    static constexpr int WorldCount = 3;         // level worlds 1 .. 3 besides the arcade world 0
    static constexpr int StickCount = 34;        // stick ids 0 .. 33
    static constexpr int ReferenceWidth = 1024;  // width of the UI reference frame

    std::vector<Color> backgroundColors;         // designer field: the main scene's palette

    void Awake() override;                       // creation rule; chooses packId
    void Start() override;                       // measures screenHeightUnits
    void Update() override;                      // takes Instance back when it went

    // Prices and rewards.
    static int WorldUnlockPrice(int world);      // 5 for world 1, else min(25 * w, 100)
    static int StickPrice(int stick);            // min(25 * s + 25, 100)
    static int GetVideoRewardCoins();            // videoRewardCoins of the configuration

    // Texts and links.
    static std::string GetShareText();           // the configuration's share text for the game language
    static std::string GetStoreLink();           // storeLinks[1] on Android, [0] elsewhere

    // Camera.
    static float FitCameraToAspect(float base, float target, bool perspective);   // widens on screens narrower than 3:4
    static void PlaceMenuCamera(int mode);       // 1: (0, 12, 12) facing the ball; 0: unchanged

    // Cloud copy (the store reads as empty, so only "TotalLevel" changes in this build).
    static void PushCloudCopy(int part);         // 0 sticks, 1 worlds, 2 levels
    static void PullCloudCopy();                 // merges without lowering local progress; recomputes "TotalLevel"
    static std::string MergeStickLists(std::string local, const std::string& cloud);   // adds the cloud's missing ids

    // Process-wide values.
    static inline float& screenHeightUnits = statics.value.screenHeightUnits;
    static inline std::string& packId = statics.value.packId;
    static inline std::string& serviceIdPrefix = statics.value.serviceIdPrefix;
    static inline int& levelReportThreshold = statics.value.levelReportThreshold;
    static inline int& lastColorIndex = statics.value.lastColorIndex;

    static Camera* MainCamera();                 // the first active main camera, or nullptr
};

}  // namespace ts
