#pragma once
// An advertising service for tests: it does what the test says. Every call is recorded as a
// short text ("start <account> manual", "fetch video", "show banner bottom" ...); the test makes
// formats available and sends network callbacks and display events itself.
#include "platform/ads/ad_service.h"

#include <map>
#include <string>
#include <vector>

namespace ts {

class ScriptedAds : public AdService {
public:
    void Start(const std::string& accountId, const AdStartOptions& options) override;
    void SetNetworkListener(NetworkListener listener) override { network_ = std::move(listener); }
    void SetDisplayListener(AdFormat format, DisplayListener listener) override;
    void Fetch(AdFormat format) override;
    bool IsAvailable(AdFormat format) override { return available[format]; }
    void Show(AdFormat format) override;
    void ShowBanner(const AdBannerOptions& options) override;
    void HideBanner() override { calls.push_back("hide banner"); }
    void DestroyBanner() override { calls.push_back("destroy banner"); }

    // The test's side.
    void SendNetwork(const std::string& status = "connected");   // one network callback
    bool Send(AdFormat format, const std::string& event);          // false when no listener is registered
    bool HasListener(AdFormat format) const;
    int Count(const std::string& call) const;                      // how many recorded calls equal it

    std::map<AdFormat, bool> available;   // what IsAvailable answers
    bool consumeOnShow = true;            // a shown ad is no longer available
    std::vector<std::string> calls;

private:
    NetworkListener network_;
    std::map<AdFormat, DisplayListener> display_;
};

const char* AdFormatName(AdFormat format);   // "video", "interstitial", "banner"

}  // namespace ts
