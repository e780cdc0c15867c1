/*
 * Fills the live configuration from the build settings and answers static queries from it, or from
 * constant defaults while no instance is live. Awake puts the component up for the shared
 * Instance, Start acts only for the one that holds it, and Update refills an empty slot.
 */
#include "services/vexa_global_config.h"

#include "services/build_settings.h"
#include "services/localization.h"
#include "services/localization_service.h"

namespace ts {

void VexaGlobalConfig::Awake() { ClaimInstance(Instance, *this, InstanceLifetime::Run); }

void VexaGlobalConfig::Start() {
    if (Instance.get() != this) return;
    // The platform's sleep switch is not reachable from the engine; remember what was asked.
    if (sleepTimeout != 0) appliedSleepTimeout = sleepTimeout;
}

void VexaGlobalConfig::Update() {
    if (!Instance) Instance = Ref<VexaGlobalConfig>(this);
}

void VexaGlobalConfig::ApplyBuildSettings() {
    const BuildSettings& build = DefaultBuildSettings();
    packTextA = build.packTextA;
    packTextB = build.packTextB;
    shareText = build.shareText;
    // Cleared first so that a repeated call replaces the list instead of doubling it; entries
    // whose language code is not recognised are left out.
    shareTexts.clear();
    for (const auto& entry : build.shareTexts)
        if (const auto id = LanguageFromCode(entry.language)) shareTexts.push_back({*id, entry.text});
    storeLinks = build.storeLinks;
}

std::string VexaGlobalConfig::TextForLanguage(const std::vector<VexaLanguageStrings>& list, const std::string& fallback) {
    const int language = LocalizationService::CurrentLanguage();
    // The first matching entry wins, even when its text is empty; the fallback serves only a
    // language without an entry.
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
