#pragma once
// A new install with the persistent objects in an opening scene, three plain scenes to move
// between, and scripted outside services: advertising, share sheet and game services.
#include "content/global_objects.h"
#include "platform/ads/scripted_ads.h"
#include "platform/engine/engine.h"
#include "platform/gameservices/game_services.h"
#include "platform/share/share_sheet.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/vexa_global_config.h"
#include "support/game_fixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ts::test {

// Game services that answer as told and keep what they were given.
class ScriptedGameServices : public GameServices {
public:
    bool available = true, authenticated = false, authSucceeds = true;
    std::string userName = "Player";
    std::vector<std::pair<std::string, int64_t>> reports;
    int shown = 0;
    std::map<std::string, std::string> cloud;

    bool ServicesAvailable() override { return available; }
    void Authenticate(std::function<void(bool)> done) override {
        authenticated = authSucceeds;
        if (done) done(authSucceeds);
    }
    bool IsAuthenticated() const override { return authenticated; }
    std::string UserName() const override { return userName; }
    void ReportScore(const std::string& id, int64_t value) override { reports.emplace_back(id, value); }
    void ShowLeaderboards() override { ++shown; }
    std::string GetCloudValue(const std::string& key) override { return cloud.count(key) ? cloud[key] : ""; }
    void SetCloudValue(const std::string& key, const std::string& value) override { cloud[key] = value; }
};

class ServicesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Install(game());
    }

    // Scenes and scripted services for the running game; call again after StartGame.
    void Install(HeadlessGame& g) {
        GlobalHelper::backends.makeAds = [this] {
            auto a = std::make_unique<ScriptedAds>();
            ads = a.get();
            return a;
        };
        GlobalHelper::backends.makeShare = [this] {
            auto s = std::make_unique<RecordingShareSheet>();
            shares = s.get();
            return s;
        };
        Engine& e = g.engine();
        RegisterServicesContent(e.resources);
        e.scenes.Register("IntroScene", [](World& w) {
            AddGlobalObjects(w);
            w.Create("Main Camera").Add<Camera>();
        });
        for (const char* name : {"MainScene", "LevelScene", "StickScene", "StoreScene"})
            e.scenes.Register(name, [](World& w) { w.Create("Main Camera").Add<Camera>(); });
    }

    // The opening scene loaded and started.
    void Boot() {
        engine().scenes.Load("IntroScene");
        game().Frames(2);
    }

    void Load(const char* scene) {
        engine().scenes.Load(scene);
        game().Frame();
    }

    KeyValueStore& prefs() { return game().prefs(); }

    ScriptedAds* ads = nullptr;
    RecordingShareSheet* shares = nullptr;
};

}  // namespace ts::test
