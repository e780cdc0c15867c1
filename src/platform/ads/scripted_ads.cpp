// The advertising service tests script: every call recorded, every answer chosen.
#include "platform/ads/scripted_ads.h"

#include <algorithm>

namespace ts {

// Turns calls on the service into short strings kept in call order, which Count later compares. No
// callback fires by itself: listeners run only inside SendNetwork and Send, before those return.
// The format names returned here are part of the recorded text, so changing one changes what a
// script has to match.
const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::RewardedVideo: return "video";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Banner: return "banner";
    }
    return "?";
}

void ScriptedAds::Start(const std::string& accountId, const AdStartOptions& options) {
    calls.push_back("start " + accountId + (options.autoFetch ? " auto" : " manual"));
}

void ScriptedAds::SetDisplayListener(AdFormat format, DisplayListener listener) {
    calls.push_back(std::string("listen ") + AdFormatName(format));
    display_[format] = std::move(listener);
}

void ScriptedAds::Fetch(AdFormat format) { calls.push_back(std::string("fetch ") + AdFormatName(format)); }

void ScriptedAds::Show(AdFormat format) {
    calls.push_back(std::string("show ") + AdFormatName(format));
    // Only the flag drops; no display event goes out, so a script that wants one calls Send
    // itself.
    if (consumeOnShow) available[format] = false;
}

void ScriptedAds::ShowBanner(const AdBannerOptions& options) { calls.push_back("show banner " + options.position); }

void ScriptedAds::SendNetwork(const std::string& status) {
    if (network_) network_(status);
}

bool ScriptedAds::Send(AdFormat format, const std::string& event) {
    auto it = display_.find(format);
    // A format can be registered with an empty function, which counts as no listener, just as in
    // HasListener.
    if (it == display_.end() || !it->second) return false;
    const DisplayListener listener = it->second;   // the listener may replace itself
    listener(event, "default");
    return true;
}

bool ScriptedAds::HasListener(AdFormat format) const {
    auto it = display_.find(format);
    return it != display_.end() && static_cast<bool>(it->second);
}

int ScriptedAds::Count(const std::string& call) const {
    // Whole strings must match: "show banner" does not count a recorded "show banner bottom".
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace ts
