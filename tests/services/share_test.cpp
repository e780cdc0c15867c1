// Screen captures and sharing: the request, the capture file, the share that follows, and the
// desktop's clipboard-and-notice share.
#include "support/services_fixture.h"

#include "platform/share/desktop_share.h"
#include "services/localization_service.h"
#include "services/msg_window.h"
#include "services/screen_shot.h"
#include "services/sharing.h"

#include <cstdlib>
#include <filesystem>

namespace ts::test {
namespace {

class ShareTest : public ServicesTest {
protected:
    void BootWithCamera() {
        Boot();
        engine().world.Find("Main Camera")->Add<ScreenShot>();
        VexaGlobalConfig::Instance->shareText = "Spin it!";   // the only share text, for every language
        VexaGlobalConfig::Instance->shareTexts.clear();
        VexaGlobalConfig::Instance->storeLinks = {"https://store/ios", "https://store/android"};
    }
    std::string ShotPath() const { return dataDir() + "/ScreenShot.png"; }
};

TEST_F(ShareTest, TwoPressesBeforeTheSheetOpensShareOnce) {
    BootWithCamera();
    GlobalHelper::screenshotRequest = 1;
    GlobalHelper::screenshotRequest = 1;   // two presses in one frame
    game().Frame();                        // captured; the sheet opens next frame
    GlobalHelper::screenshotRequest = 1;   // pressed again before it does
    game().Frames(5);
    ASSERT_EQ(shares->shares.size(), 1u);
    const ShareIntent& s = shares->shares[0];
    EXPECT_EQ(s.type, "image/png");
    ASSERT_TRUE(s.Extra("EXTRA_STREAM"));
    EXPECT_EQ(*s.Extra("EXTRA_STREAM"), "file://" + ShotPath());
    EXPECT_EQ(*s.Extra("EXTRA_TEXT"), "Spin it! https://store/ios");   // text, one space, the store link
    EXPECT_EQ(s.action, "ACTION_SEND");
    EXPECT_EQ(s.intentClass, "android.content.Intent");
    EXPECT_TRUE(s.chooserTitle.empty());
    EXPECT_EQ(GlobalHelper::screenshotRequest, -1);
    EXPECT_TRUE(game().files().Exists(ShotPath()));   // left in place after sharing

    GlobalHelper::screenshotRequest = 1;   // a press after the sheet opened is a new share
    game().Frames(3);
    EXPECT_EQ(shares->shares.size(), 2u);
}

TEST_F(ShareTest, ACaptureThatNeverLandsIsRetriedAndSharesOnceItDoes) {
    BootWithCamera();
    game().capture().fail = true;
    GlobalHelper::screenshotRequest = 1;
    game().Seconds(6);
    EXPECT_TRUE(shares->shares.empty());
    EXPECT_EQ(GlobalHelper::screenshotRequest, 1);   // still pending after the 5 s give-up
    game().capture().fail = false;
    game().Frames(3);
    EXPECT_EQ(shares->shares.size(), 1u);
    EXPECT_EQ(GlobalHelper::screenshotRequest, -1);
    game().Frames(3);
    EXPECT_EQ(shares->shares.size(), 1u);
}

TEST_F(ShareTest, AnOldScreenshotIsReplacedByTheNewCapture) {
    BootWithCamera();
    ASSERT_TRUE(game().files().WriteAll(ShotPath(), "old"));
    game().capture().fail = true;   // the old file must not be taken for the new picture
    GlobalHelper::screenshotRequest = 1;
    game().Frames(3);
    EXPECT_FALSE(game().files().Exists(ShotPath()));
    EXPECT_TRUE(shares->shares.empty());
}

TEST_F(ShareTest, ShareTextFollowsTheGameLanguage) {
    BootWithCamera();
    VexaGlobalConfig::Instance->shareTexts = {{static_cast<int>(Language::DE), "Dreh es!"}};
    LocalizationService::SetLanguage("DE");
    GlobalHelper::Instance->StartRoutine(GlobalHelper::ShareScreenshotRoutine(std::nullopt, std::nullopt));
    EXPECT_TRUE(shares->shares.empty());   // one frame later
    game().Frame();
    ASSERT_EQ(shares->shares.size(), 1u);
    EXPECT_EQ(*shares->shares[0].Extra("EXTRA_TEXT"), "Dreh es! https://store/ios");
    EXPECT_EQ(*shares->shares[0].Extra("EXTRA_STREAM"), "file://" + ShotPath());
}

TEST_F(ShareTest, RoomInvitationIsPlainText) {
    BootWithCamera();
    GlobalHelper::ShareNative("Join room 42", "", "", "");
    ASSERT_EQ(shares->shares.size(), 1u);
    const ShareIntent& s = shares->shares[0];
    EXPECT_EQ(s.type, "text/plain");
    EXPECT_FALSE(s.Extra("EXTRA_STREAM"));
    EXPECT_EQ(*s.Extra("EXTRA_TEXT"), "Join room 42");
    EXPECT_EQ(s.chooserTitle, "");
}

// The player has to find the picture to send it: the notice names the file and its folder.
TEST_F(ShareTest, DesktopShareCopiesTheTextAndNamesTheImageAndItsFolder) {
    GlobalHelper::backends.makeShare = nullptr;   // the desktop's own share
    BootWithCamera();
    GlobalHelper::screenshotRequest = 1;
    game().Frames(3);
    EXPECT_EQ(game().device().clipboard, "Spin it! https://store/ios");
    MsgWindow* window = engine().world.First<MsgWindow>();
    ASSERT_TRUE(window);
    const std::string message = window->object().GetInChildren<Text>()->GetText();
    EXPECT_NE(message.find("ScreenShot.png"), std::string::npos) << message;
    const char* home = std::getenv("HOME");
    const std::string folder = Sharing::FolderForPlayer(std::filesystem::path(dataDir()).lexically_normal().string(), home ? home : "");
    EXPECT_NE(message.find("\n" + folder), std::string::npos) << "the folder on a line of its own: " << message;

    GlobalHelper::ShareNative("Join room 42", "", "", "");
    EXPECT_EQ(game().device().clipboard, "Join room 42");
}

TEST(FolderForPlayer, TheHomeFolderIsWrittenShort) {
    struct Case { const char* folder; const char* home; const char* shown; };
    const Case cases[] = {
        {"/home/ann/.local/share/tapsphere", "/home/ann", "~/.local/share/tapsphere"},
        {"/home/ann/.local/share/tapsphere", "/home/ann/", "~/.local/share/tapsphere"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/anna/games", "/home/ann", "/home/anna/games"},   // another folder that starts alike
        {"/tmp/tapsphere", "/home/ann", "/tmp/tapsphere"},
        {"/tmp/tapsphere", "", "/tmp/tapsphere"},                // no home known
        {"/tmp/tapsphere", "/", "/tmp/tapsphere"},               // a home of "/" shortens nothing
    };
    for (const Case& c : cases) EXPECT_EQ(Sharing::FolderForPlayer(c.folder, c.home), c.shown) << c.folder << " under " << c.home;
}

// The share after an attempt tells its score, and the level when it was a world's.
TEST_F(ShareTest, TheShareTextTellsTheLastResult) {
    BootWithCamera();
    struct Case { std::optional<SharedResult> result; const char* text; };
    const Case cases[] = {
        {std::nullopt, "Spin it! https://store/ios"},
        {SharedResult{15, 0, 1, false}, "I scored 15 in the arcade! Spin it! https://store/ios"},
        {SharedResult{4, 2, 7, true}, "I scored 4 on level 02-07! Spin it! https://store/ios"},
    };
    for (const Case& c : cases) {
        Sharing::statics.value.lastResult = c.result;
        EXPECT_EQ(GlobalHelper::DefaultShareText(), c.text);
    }
}

TEST_F(ShareTest, DeveloperModeSharesNothingAndNumbersItsCaptures) {
    HeadlessOptions o;
    o.developerMode = true;
    o.dataDirectory = dataDir() + "/data";   // the numbered files go one folder up
    Install(StartGame(o));
    BootWithCamera();
    game().PressKey(Key::Keypad1);
    game().Frames(2);
    game().PressKey(Key::Keypad1);
    game().Frames(2);
    EXPECT_TRUE(game().files().Exists(dataDir() + "/data/../ScreenShot_1.png"));
    EXPECT_TRUE(game().files().Exists(dataDir() + "/data/../ScreenShot_2.png"));
    EXPECT_EQ(GlobalHelper::screenshotCounter, 2);
    GlobalHelper::screenshotRequest = 1;
    game().Frames(3);
    EXPECT_TRUE(game().files().Exists(dataDir() + "/data/../ScreenShot_0.png"));
    EXPECT_TRUE(shares->shares.empty());
}

}  // namespace
}  // namespace ts::test
