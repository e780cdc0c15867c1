// The designer-tuned numbers and texts of the whole game.
#include "services/vexa_global_config.h"

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "build_settings/build_settings.h"
#include "services/localization.h"
#include "services/localization_service.h"

#include <algorithm>

namespace ts {

namespace {
constexpr const char* kShareTextKey = "^share_text";
}  // namespace

void VexaGlobalConfig::Awake() { ClaimInstance(Instance, *this, InstanceLifetime::Run); }

void VexaGlobalConfig::Start() {
    if (Instance.get() != this) return;
    if (sleepTimeout == 0) return;   // the platform's own setting stays
    appliedSleepTimeout = sleepTimeout;
    Engine::Get().device().SetScreenSleepTimeout(sleepTimeout);
}

void VexaGlobalConfig::Update() {
    if (!Instance) Instance = Ref<VexaGlobalConfig>(this);
}

void VexaGlobalConfig::ApplyBuildSettings() {
    const BuildSettings& build = DefaultBuildSettings();
    packTextA = build.packTextA;
    packTextB = build.packTextB;
    shareText = build.shareText;
    shareTexts.clear();
    for (const auto& entry : build.shareTexts)
        if (const auto id = LanguageFromCode(entry.language)) shareTexts.push_back({*id, entry.text});
    // The translations come from the game's table; a build's own entry for a language wins.
    Localization& table = LocalizationService::Get();
    for (const int language : table.AvailableLanguages()) {
        const bool given = std::any_of(shareTexts.begin(), shareTexts.end(),
                                       [&](const VexaLanguageStrings& e) { return e.language == language; });
        std::string text = table.LookupIn(language, kShareTextKey);
        if (!given && table.Has(language, kShareTextKey)) shareTexts.push_back({language, std::move(text)});
    }
    storeLinks = build.storeLinks;
}

std::string VexaGlobalConfig::TextForLanguage(const std::vector<VexaLanguageStrings>& list, const std::string& fallback) {
    const int language = LocalizationService::CurrentLanguage();
    for (const auto& entry : list)
        if (entry.language == language) return entry.txt;
    return fallback;
}

const VexaGlobalConfig& VexaGlobalConfig::Current() {
    if (const VexaGlobalConfig* live = Instance.get()) return *live;
    static const VexaGlobalConfig defaults;   // a fresh component's values, never changed
    return defaults;
}

int VexaGlobalConfig::Interval() {
    const int interval = Current().interstitialInterval;
    return interval < 1 ? 1 : interval;
}

void VexaGlobalManager::Awake() { ClaimInstance(Instance, *this, InstanceLifetime::Run); }

}  // namespace ts
