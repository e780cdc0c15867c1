#pragma once
// The platform's game services as the game uses them: availability, sign-in, the signed-in
// user's name, leaderboards (report, show) and a cloud key store.
#include <cstdint>
#include <functional>
#include <string>

namespace ts {

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual bool ServicesAvailable() = 0;
    virtual void Authenticate(std::function<void(bool success)> done) = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual std::string UserName() const = 0;
    virtual void ReportScore(const std::string& leaderboardId, int64_t value) = 0;
    virtual void ShowLeaderboards() = 0;
    virtual std::string GetCloudValue(const std::string& key) = 0;          // empty when none
    virtual void SetCloudValue(const std::string& key, const std::string& value) = 0;
};

}  // namespace ts
