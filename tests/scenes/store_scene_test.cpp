// The store scene from the home panel: the coin counter, back up on one data directory and
// restore on another (the cloud copy carried over as the services would), never lowering the
// progress found there, the done marks, and the back keys.
#include "content/statics.h"
#include "gameplay/main_controller.h"
#include "support/main_scene_fixture.h"
#include "platform/files/file_system.h"
#include "platform/files/save_writer.h"
#include "platform/gameservices/local_cloud_copy.h"
#include "platform/store/key_value_store.h"
#include "scenes/level_scene_controller.h"
#include "scenes/store_scene_controller.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"

#include <climits>
#include <filesystem>

namespace ts::test {

namespace {

class StoreSceneTest : public MainSceneTest {
protected:
    KeyValueStore& prefs() { return engine().prefs(); }
    void EnterStore() {
        RunUntil([&] { return Find("^store") != nullptr; }, 5);
        ASSERT_TRUE(Click("^store"));
        RunUntil([&] { return StoreSceneController::Instance && Find("^back_up") != nullptr; }, 2);
        game().Frame();
        ASSERT_EQ(engine().scenes.ActiveName(), "StoreScene");
    }
    Image* Sign(const char* name) {
        Object* o = engine().world.Find(name);
        return o ? o->Get<Image>() : nullptr;
    }
    bool Done(const char* name) {
        Image* i = Sign(name);
        return i && i->sprite && i->sprite == engine().resources.LoadSprite(StoreSceneController::kDoneSprite);
    }
    void Settle() {
        if (SaveWriter* w = prefs().Writer()) w->WaitIdle();
    }
};

TEST_F(StoreSceneTest, BackUpThenRestoreOnASecondDirectoryBringsEverythingWithoutLoweringAnything) {
    // The first machine: two worlds bought, progress in both, two sticks bought.
    prefs().SetInt(keys::kWorldMax.name, 2);
    prefs().SetString(keys::kStickUnlocked.name, ",0,3,7,");
    GlobalHelper::SaveWorldRecord(0, 4, 9, 0);
    GlobalHelper::SaveWorldRecord(1, 3, 12, 0);
    GlobalHelper::SaveWorldRecord(2, 1, 4, 0);
    EnterStore();
    EXPECT_FALSE(Done("BackUpButton"));
    ASSERT_TRUE(Click("^back_up"));
    game().Frames(10);
    EXPECT_TRUE(Done("BackUpButton"));
    EXPECT_EQ(Sign("BackUpButton")->color.a, 1.f);   // the pulse stopped, the mark shown in full
    EXPECT_FALSE(Done("RestoreButton"));
    ASSERT_TRUE(Click("^back_up"));                 // a second press repeats it; the mark stays
    game().Frame();
    EXPECT_TRUE(Done("BackUpButton"));
    Settle();
    const std::string copy = dataDir() + "/" + LocalCloudCopy::kFileName;
    ASSERT_TRUE(std::filesystem::exists(copy));

    // The second machine: its own progress, ahead in world 1, behind elsewhere.
    TempDir second;
    std::filesystem::copy_file(copy, second.path() + "/" + LocalCloudCopy::kFileName);
    engine().Quit();
    ResetGameStatics();
    HeadlessOptions o;
    o.dataDirectory = second.path();
    StartGame(o);
    prefs().SetInt(keys::kWorldMax.name, 1);
    prefs().SetString(keys::kStickUnlocked.name, ",0,5,");
    StartFromIntro();
    GlobalHelper::SaveWorldRecord(1, 5, 20, 2);
    EnterStore();
    ASSERT_TRUE(Click("^restore"));
    game().Frames(10);
    EXPECT_TRUE(Done("RestoreButton"));
    EXPECT_FALSE(Done("BackUpButton"));
    EXPECT_EQ(prefs().GetInt(keys::kWorldMax.name), 2);
    EXPECT_EQ(prefs().GetString(keys::kStickUnlocked.name), ",0,5,3,7,");
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(0), (WorldRecord{1, 9, 0}));
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(1), (WorldRecord{5, 20, 2}));   // ahead here: kept
    EXPECT_EQ(GlobalHelper::LoadWorldRecord(2), (WorldRecord{1, 4, 0}));
    EXPECT_EQ(prefs().GetInt(keys::kTotalLevel.name), 8 + 19 + 3);
    EXPECT_TRUE(GlobalHelper::VerifyLevelData(false));

    // The worlds list shows what came back.
    ASSERT_TRUE(Click("BackButton"));
    RunUntil([&] { return Find("^levels") != nullptr; }, 5);
    ASSERT_TRUE(Click("^levels"));
    RunUntil([&] { return engine().world.Find("World2") != nullptr; }, 2);
    game().Frames(2);
    Object* world2 = engine().world.Find("World2");
    ASSERT_NE(world2, nullptr);
    EXPECT_EQ(world2->FindChild("Text")->Get<Text>()->GetText(), "02-01");
    Object* world3 = engine().world.Find("World3");
    ASSERT_NE(world3, nullptr);
    EXPECT_EQ(world3->FindChild("Unlock")->Get<Text>()->GetText(), "75");
}

// The title, the card with its buttons, the back button and the counter start small and grow to
// their full size.
TEST_F(StoreSceneTest, TheTitleCardAndButtonsGrowIntoPlace) {
    EnterStore();
    const auto& parts = StoreSceneController::Instance->entrances;
    ASSERT_FALSE(parts.empty());
    Object* card = engine().world.Find("ProgressCard");
    ASSERT_NE(card, nullptr);
    EXPECT_LT(card->transform.LocalScale().x, 1);
    game().Seconds(StoreSceneController::kEntranceSeconds + 0.05f);
    for (const Ref<Object>& part : parts) EXPECT_EQ(part->transform.LocalScale(), Vec3(1)) << part->name;
    EXPECT_TRUE(Click("^back_up"));   // at its size, a tap lands on it
}

TEST_F(StoreSceneTest, TheCounterShowsFourDigitsAndTheBackKeysGoHome) {
    struct Case { int coins; const char* shown; };
    for (const Case& c : {Case{7, "0007"}, Case{12345, "12345"}, Case{-3, "0000"}, Case{INT_MAX, "2147483647"}}) {
        prefs().SetInt(keys::kCoins.name, c.coins);
        GlobalHelper::coinCache = -1;
        EnterStore();
        ASSERT_TRUE(StoreSceneController::Instance->coinsText);
        EXPECT_EQ(StoreSceneController::Instance->coinsText->GetText(), c.shown);
        game().PressKey(Key::GamepadB);
        RunUntil([&] { return engine().scenes.ActiveName() == "MainScene" && MainController::Instance; }, 5);
        EXPECT_EQ(engine().scenes.ActiveName(), "MainScene");
    }
}

}  // namespace
}  // namespace ts::test
