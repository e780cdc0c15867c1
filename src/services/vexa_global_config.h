#pragma once
// VexaGlobalConfig: the designer-tuned numbers and texts of the whole game, and
// VexaGlobalManager, the fourth persistent object. Both follow the persistent-object rule.
#include "platform/engine/instance_rule.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "services/static_state.h"
#include "platform/engine/world.h"

#include <string>
#include <vector>

namespace ts {

struct VexaLanguageStrings {
    int language = 0;                 // a language id of the localisation table
    std::string txt;
};

class VexaGlobalConfig : public Component {
public:
    struct Statics {
        Ref<VexaGlobalConfig> Instance;
        int appliedSleepTimeout = 0;          // what the platform was last asked for (0: never asked)
    };
    static inline StaticState<Statics> statics{"VexaGlobalConfig"};
    static inline Ref<VexaGlobalConfig>& Instance = statics.value.Instance;

    // Designer fields, in declared order.
    std::string packTextA;                    // first text packId can take
    std::string packTextB;                    // second text packId can take
    int sleepTimeout = -1;                    // screen sleep at start: -1 never, 0 leave the platform alone
    int videoRewardCoins = 20;                // coins for a completed rewarded video
    int continueCost = 20;                    // coins to continue a failed attempt
    int hintCost = 10;                        // coins for one purchase of hints
    int hintsPerReward = 1;                   // hints per purchase and per completed hints video
    int bannerAfterPlaysAtStart = 30;         // banner at attempt start only above this play count
    int bannerAfterPlaysAtEnd = 15;           // banner at attempt end above this play count
    int interstitialInterval = 4;             // plays between interstitials, at least 1
    std::string shareText;                    // share text when no language entry matches
    std::vector<VexaLanguageStrings> shareTexts;   // share text per language
    std::vector<std::string> storeLinks;      // 0: iOS and others, 1: Android

    void Awake() override;                    // creation rule
    void Start() override;                    // applies sleepTimeout
    void Update() override;                   // takes Instance back when it went

    static std::string TextForLanguage(const std::vector<VexaLanguageStrings>& list, const std::string& fallback);
    std::string GetShareText() const { return TextForLanguage(shareTexts, shareText); }
    void ApplyBuildSettings();                // texts, links and pack texts of the build

    // The live configuration, or a fresh one's defaults when none exists (so rules never read garbage).
    static const VexaGlobalConfig& Current();
    static int Interval();                    // interstitialInterval, at least 1

    static inline int& appliedSleepTimeout = statics.value.appliedSleepTimeout;
};

class VexaGlobalManager : public Component {
public:
    struct Statics {
        Ref<VexaGlobalManager> Instance;
    };
    static inline StaticState<Statics> statics{"VexaGlobalManager"};
    static inline Ref<VexaGlobalManager>& Instance = statics.value.Instance;
    void Awake() override;                    // creation rule
};


}  // namespace ts
