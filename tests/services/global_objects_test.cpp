// The persistent objects: one of each across scene loads, and what they set up when they start.
#include "support/services_fixture.h"

#include "services/localization_service.h"

namespace ts::test {
namespace {

// Boots the game without a screen and counts the live components of six service types, so that a
// duplicate or a loss across scene loads shows as a changed Census. Live walks the world for one
// type, and Count gathers the six numbers, which the tests compare as one value. The other tests
// look at what the start leaves in the static fields, or edit the live configuration object and
// call the static helpers that read it, so there Boot has to come first.
template <class T>
int Live(Engine& e) {
    int n = 0;
    e.world.Each<T>([&](T&) { ++n; });
    return n;
}

// Count fills these by position and all six are int, so a new or moved field needs the same change
// there; a mismatch in order would still compile.
struct Census {
    int helper, game, config, manager, market, localization;
    bool operator==(const Census&) const = default;
};

Census Count(Engine& e) {
    return {Live<GlobalHelper>(e), Live<GlobalGameHelper>(e), Live<VexaGlobalConfig>(e),
            Live<VexaGlobalManager>(e), Live<GlobalMarketHelper>(e), Live<LocalizationService>(e)};
}

class GlobalObjectsTest : public ServicesTest {};

TEST_F(GlobalObjectsTest, OpeningSceneLoadedAgainKeepsTheFirstObjects) {
    Boot();
    const Census one{1, 1, 1, 1, 1, 1};
    ASSERT_EQ(Count(engine()), one);
    // The addresses are kept because a count of one would also hold if a newly loaded copy had
    // replaced the first object.
    GlobalHelper* first = GlobalHelper::Instance.get();
    VexaGlobalConfig* config = VexaGlobalConfig::Instance.get();
    ASSERT_TRUE(first && config && GlobalGameHelper::Instance && VexaGlobalManager::Instance);

    Load("MainScene");   // kept across an ordinary load
    EXPECT_EQ(Count(engine()), one);
    EXPECT_EQ(GlobalHelper::Instance.get(), first);

    // The second round starts from a world that has already thrown away one set of copies.
    for (int load = 0; load < 2; ++load) {
        engine().scenes.Load("IntroScene");
        game().Frame();   // the copies destroy themselves as they are created
        EXPECT_EQ(Count(engine()), one) << "after reload " << load;
        EXPECT_EQ(GlobalHelper::Instance.get(), first);
        EXPECT_EQ(VexaGlobalConfig::Instance.get(), config);
    }
    EXPECT_EQ(engine().world.Find("GlobalHelper"), &first->object());
}

TEST_F(GlobalObjectsTest, AHelperTakesInstanceBackWhenTheFirstWentAway) {
    Boot();
    Object& spare = engine().world.Create("Spare");
    // Add itself destroys the whole object, not just the component: no frame runs before the next
    // check.
    spare.Add<VexaGlobalConfig>();   // a second copy: gone at once
    EXPECT_FALSE(spare.IsAlive());

    // Instance reads as empty right after Destroy, and that is what lets the next copy added take
    // the place instead of being discarded.
    engine().world.Destroy(&VexaGlobalConfig::Instance->object());
    EXPECT_FALSE(VexaGlobalConfig::Instance);
    Object& late = engine().world.Create("Late");
    auto& replacement = late.Add<VexaGlobalConfig>();
    EXPECT_EQ(VexaGlobalConfig::Instance.get(), &replacement);
}

TEST_F(GlobalObjectsTest, StartChoosesPackAndMeasuresTheScreen) {
    HeadlessOptions o;
    o.screenWidth = 1080;
    o.screenHeight = 1920;
    // The screen is measured during the start, so the game with the new size must be installed
    // before Boot.
    Install(StartGame(o));
    Boot();
    EXPECT_EQ(GlobalGameHelper::packId, DefaultBuildSettings().packId);
    // The width counts as 1024 units, so the height here is 1920 / 1080 * 1024, about 1820.4.
    EXPECT_FLOAT_EQ(GlobalGameHelper::screenHeightUnits, 1920.f / 1080.f * 1024.f);
    EXPECT_EQ(GlobalHelper::levelDataPath, dataDir() + "/VexaLevelData.txt");
    EXPECT_TRUE(game().files().Exists(GlobalHelper::levelDataPath));   // created empty at the first start
    EXPECT_EQ(VexaGlobalConfig::appliedSleepTimeout, -1);
    EXPECT_EQ(game().device().sleepTimeouts, std::vector<int>{-1});   // the screen never sleeps while playing
    EXPECT_EQ(GlobalGameHelper::Instance->backgroundColors.size(), DefaultBuildSettings().backgroundColors.size());
}

TEST_F(GlobalObjectsTest, ConfigurationDefaultsInDeclaredOrder) {
    // Without Boot no earlier instance exists, so this copy is not discarded as a duplicate and
    // shows the defaults of the type itself.
    Object& o = engine().world.Create("Fresh");
    const auto& c = o.Add<VexaGlobalConfig>();
    EXPECT_TRUE(c.packTextA.empty() && c.packTextB.empty());
    EXPECT_EQ(c.sleepTimeout, -1);
    EXPECT_EQ(c.videoRewardCoins, 20);
    EXPECT_EQ(c.continueCost, 20);
    EXPECT_EQ(c.hintCost, 10);
    EXPECT_EQ(c.hintsPerReward, 1);
    EXPECT_EQ(c.bannerAfterPlaysAtStart, 30);
    EXPECT_EQ(c.bannerAfterPlaysAtEnd, 15);
    EXPECT_EQ(c.interstitialInterval, 4);
    EXPECT_TRUE(c.shareText.empty() && c.shareTexts.empty() && c.storeLinks.empty());
}

TEST_F(GlobalObjectsTest, ShareTextForTheGameLanguageElseTheFallback) {
    Boot();
    auto& c = *VexaGlobalConfig::Instance;
    c.shareText = "fallback";
    // DE is listed second but asked for first, so picking by position would fail; FR has no entry
    // and gets the fallback.
    c.shareTexts = {{static_cast<int>(Language::EN), "english"}, {static_cast<int>(Language::DE), "deutsch"}};
    struct Case { const char* language; const char* expected; };
    for (const Case& k : {Case{"DE", "deutsch"}, Case{"EN", "english"}, Case{"FR", "fallback"}}) {
        LocalizationService::SetLanguage(k.language);
        EXPECT_EQ(GlobalGameHelper::GetShareText(), k.expected) << k.language;
    }
}

TEST_F(GlobalObjectsTest, StoreLinkByPlatform) {
    Boot();
    VexaGlobalConfig::Instance->storeLinks = {"ios-and-others", "android"};
    EXPECT_EQ(GlobalGameHelper::GetStoreLink(), "ios-and-others");   // the desktop counts as "other"
    VexaGlobalConfig::Instance->storeLinks.clear();
    EXPECT_EQ(GlobalGameHelper::GetStoreLink(), "");   // a build without links must not crash
}

}  // namespace
}  // namespace ts::test
