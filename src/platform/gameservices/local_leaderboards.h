#pragma once
// Leaderboards without a platform service (the desktop): the best value reported to every board
// is kept in a small file of the data directory, written atomically (on the SaveWriter's thread
// when there is one), and shown on request. Its cloud key store is the local copy beside it.
#include "platform/gameservices/game_services.h"
#include "platform/gameservices/local_cloud_copy.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ts {

class FileSystem;
class SaveWriter;

class LocalLeaderboards : public GameServices {
public:
    static constexpr const char* kFileName = "Leaderboards.txt";   // one "id<TAB>best" line per board

    LocalLeaderboards(FileSystem& files, const std::string& dataDirectory, SaveWriter* writer = nullptr);

    bool ServicesAvailable() override { return true; }
    void Authenticate(std::function<void(bool)> done) override { if (done) done(true); }
    bool IsAuthenticated() const override { return true; }
    std::string UserName() const override { return {}; }
    void ReportScore(const std::string& leaderboardId, int64_t value) override;   // kept when above the best
    void ShowLeaderboards() override { if (onShow) onShow(); }
    std::string GetCloudValue(const std::string& key) override { return cloud_.Get(key); }
    void SetCloudValue(const std::string& key, const std::string& value) override { cloud_.Set(key, value); }

    std::optional<int64_t> Best(const std::string& leaderboardId) const;
    const std::string& Path() const { return path_; }
    std::function<void()> onShow;   // the game shows the boards in its own window

private:
    void Load();
    bool Save();

    FileSystem& files_;
    SaveWriter* writer_;
    std::string path_;
    std::map<std::string, int64_t> best_;
    LocalCloudCopy cloud_;
};

}  // namespace ts
