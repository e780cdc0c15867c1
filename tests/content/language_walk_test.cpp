// Every text a player can meet — the panels, the scenes, the desktop's message windows, the
// advertising cards — walked through in each language: no English may be left in another one.
#include "content/game_content.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "platform/ads/desktop_ads.h"
#include "scenes/load_scene_manager.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/localization.h"
#include "services/localization_service.h"
#include "services/msg_window.h"
#include "support/game_fixture.h"

#include <map>
#include <set>
#include <sstream>

namespace ts::test {
namespace {

// Words these languages share with English, so the same spelling there is no English left over.
const std::map<std::string, std::set<std::string>> kSharedWords = {
    {"OK", {"ZH", "PL", "DE", "FR", "ES", "JP", "KO", "RU", "PT", "IT", "SE", "GR", "ZH_TW"}},
    {"ARCADE", {"PL", "DE", "FR", "ES", "PT", "IT"}},
    {"PORT", {"PL", "DE", "FR", "SE"}},
    {"START", {"PL", "DE"}},
    {"LEVEL", {"DE"}},
    {"NAME", {"DE"}},
};
// The brand is the same in every language, so it is taken out before texts are compared; otherwise
// it would count as a Latin word left over.
constexpr std::string_view kBrand = "Tapsphere";

// What is left of a text once the brand, web addresses and file paths are taken out, upper case.
std::string Words(std::string text) {
    // The search starts again after each removal and ends because every removal shortens the text.
    for (size_t at = text.find(kBrand); at != std::string::npos; at = text.find(kBrand)) text.erase(at, kBrand.size());
    // Splitting at white space and joining with single blanks makes line breaks and double blanks
    // irrelevant: "Play  Tapsphere" on one line and "now" on the next become "PLAY NOW".
    std::istringstream in(text);
    std::string word, out;
    while (in >> word)
        if (!word.starts_with("http") && !word.starts_with("/")) out += (out.empty() ? "" : " ") + word;
    return ToUpperInvariant(out);
}

// Two ASCII letters in a row make a word, so "OK" counts and the x of "x2" does not. The bytes of
// other scripts in UTF-8 lie outside both ranges and break the run.
bool HasLatinWord(const std::string& text) {
    int run = 0;
    for (char c : text) {
        run = ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ? run + 1 : 0;
        if (run >= 2) return true;
    }
    return false;
}

// Gives the names from the root down, joined by slashes, so a failure tells where the text sits.
std::string PathOf(const Object& o) {
    std::string path = o.name;
    for (const Object* p = o.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

// Drives the whole game through its texts. The walk fills seen_ with each text and where it was
// first met, and stepsWithText_ with the steps that showed something. The test walks twice, in
// English and then in the parameter's language.
class LanguageWalkTest : public GameTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterGameContent(engine());   // the desktop's own advertising and share stand-ins
        ts::StartGame(engine());
        // Waits for a completed load as well as the scene name, so the walk starts on a scene that
        // is ready.
        RunUntil([&] { return engine().scenes.ActiveName() == "MainScene" && LoadSceneManager::Instance &&
                              LoadSceneManager::Instance->completedLoads > 0; }, 10);
        ASSERT_TRUE(MainController::Instance);
    }
    // Runs at most 60 frames per second asked for, 300 for 5 seconds, and none if the condition
    // already holds. Reaching the limit is not reported, so callers must check the result where it
    // matters.
    void RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) game().Frame();
    }

    // Where a text was seen, by the step of the walk.
    using Seen = std::map<std::string, std::string>;   // text -> where

    void Snapshot(const char* step) {
        engine().world.Each<Text>([&](Text& t) {
            if (!t.object().ActiveInHierarchy() || t.GetText().empty()) return;
            // emplace keeps the first entry, so a text met again is still reported at the step
            // where it first appeared. The step itself is recorded on the next line even when all
            // its texts were known.
            seen_.emplace(t.GetText(), std::string(step) + ": " + PathOf(t.object()));
            stepsWithText_.insert(step);
        });
    }
    // For texts that no object in the world holds, such as the clipboard.
    void Note(const char* step, const std::string& text) {
        seen_.emplace(text, step);
        stepsWithText_.insert(step);
    }

    // The walk: every panel of the main scene, the windows, the cards, then every other scene.
    Seen Walk() {
        // The same test object walks twice, and texts of the English walk must not appear in the
        // second one.
        seen_.clear();
        stepsWithText_.clear();
        MainController& main = *MainController::Instance;
        PlayerController& play = *PlayerController::Instance;
        main.OpenPanel(PanelFlow::Home);
        game().Frame();
        Snapshot("home");
        main.OpenPanel(PanelFlow::Popup);
        Snapshot("settings");
        main.OpenPanel(PanelFlow::LanguageList);
        game().Frames(2);
        Snapshot("languages");
        main.RunBackRule();
        main.ShowMessage(0);
        Snapshot("rules");
        main.HideMessage();
        for (PanelObject id : {PanelObject::StartHint, PanelObject::Lobby, PanelObject::JoinRoom, PanelObject::Room,
                                PanelObject::Match}) {
            // Shown one at a time and hidden again, so that none of them is still up in later
            // snapshots.
            main.ShowPanelObject(id);
            Snapshot("two-player and start panels");
            main.HidePanelObject(id);
        }
        play.hintPanel->SetActive(true);
        Snapshot("hints");
        play.hintPanel->SetActive(false);
        // The state of a finished attempt is set by hand, so the offer can be opened without
        // playing a round.
        main.gameState = MainController::kOver;
        main.currentPanel = PanelFlow::Attempt;
        main.OpenPanel(PanelFlow::ContinueOffer);
        Snapshot("continue offer");
        ScoreManager& score = *ScoreManager::Instance;
        for (int s : {score.bestAtStart + 5, score.launchBestAtStart + 1}) {
            score.score = s;
            // Opening the result moves on from the attempt, so the panel is set back before each
            // of the two scores.
            main.currentPanel = PanelFlow::Attempt;
            main.OpenPanel(PanelFlow::Result);
            Snapshot("endless result");
        }
        // This is static and outlives the panel, so it is put back to 0 before the home panel is
        // opened again.
        PlayerController::currentWorld = 1;
        for (int won : {1, 0}) {
            play.succeeded = won;
            main.currentPanel = PanelFlow::Attempt;
            main.OpenPanel(PanelFlow::Result);
            Snapshot("level result");
        }
        PlayerController::currentWorld = 0;
        main.OpenPanel(PanelFlow::Home);
        WalkWindows();
        WalkAds();
        for (const char* scene : {"IntroScene", "LevelScene", "StickScene", "StoreScene"}) {
            engine().scenes.Load(scene);
            game().Frames(3);
            Snapshot(scene);
        }
        // The second walk needs the main scene's controllers again, so the first one has to end
        // where it began.
        engine().scenes.Load("MainScene");
        RunUntil([&] { return MainController::Instance && MainController::Instance->currentPanel == 0; }, 5);
        return seen_;
    }

    // The desktop's message windows: the leaderboards and the notices after a share.
    void WalkWindows() {
        GlobalMarketHelper::ShowLeaderboards();
        std::vector<std::string> boardLines;
        engine().world.Each<MsgWindow>([&](MsgWindow& w) {
            if (Text* t = w.object().GetInChildren<Text>()) {
                std::istringstream lines(t->GetText());
                // Keeps the part before the colon, the board's name: "Name: 12" gives "Name". A
                // line without a colon is kept whole.
                for (std::string line; std::getline(lines, line);) boardLines.push_back(line.substr(0, line.find(':')));
            }
        });
        // Three boards with three different names.
        EXPECT_EQ(std::set<std::string>(boardLines.begin(), boardLines.end()).size(), 3u);
        // Shared once with no picture and once with one, as the two calls lead to different
        // notices.
        GlobalHelper::ShareNative(GlobalHelper::DefaultShareText(), "", "", "");
        Note("share text", game().device().clipboard);
        GlobalHelper::ShareNative(GlobalHelper::DefaultShareText(), dataDir() + "/ScreenShot.png", "", "");
        Snapshot("message windows");
        int windows = 0;
        engine().world.Each<MsgWindow>([&](MsgWindow& w) {
            ++windows;
            // Removed so that their texts do not turn up in the snapshots of the advertising
            // cards.
            engine().world.Destroy(&w.object());
        });
        EXPECT_EQ(windows, 3);
        game().Frame();
    }

    void WalkAds() {
        auto* ads = dynamic_cast<DesktopAds*>(GlobalHelper::Ads());
        // A failure here leaves only this method; the walk goes on, and the check of the steps
        // then names the cards as missing.
        ASSERT_NE(ads, nullptr);
        ads->Fetch(AdFormat::RewardedVideo);
        ads->Fetch(AdFormat::Interstitial);
        // Both formats must have arrived before either is shown.
        RunUntil([&] { return ads->IsAvailable(AdFormat::RewardedVideo) && ads->IsAvailable(AdFormat::Interstitial); }, 5);
        ads->Show(AdFormat::RewardedVideo);
        game().Frame();
        Snapshot("video card");
        ads->Skip();
        ads->Show(AdFormat::Interstitial);
        game().Frame();
        Snapshot("interstitial card");
        // The card is read a second time after 2.1 seconds, when it can be closed and may carry
        // other text.
        game().Seconds(2.1f);
        Snapshot("interstitial card, closable");
        ads->CloseInterstitial();
        RunUntil([&] { return ads->BannerStrip() != nullptr; }, 3);
        GlobalHelper::ShowBanner();
        Snapshot("banner");
        GlobalHelper::HideBanner();
    }

    Seen seen_;
    std::set<std::string> stepsWithText_;
};

TEST_P(LanguageWalkTest, NoEnglishIsLeftInAnotherLanguage) {
    const int language = GetParam();
    const std::string code(LanguageCode(language));
    LocalizationService::SetLanguage("EN");
    const Seen english = Walk();
    ASSERT_GT(english.size(), 60u) << "the walk must reach the game's texts";
    for (const char* step : {"home", "settings", "rules", "hints", "continue offer", "endless result", "level result",
                             "message windows", "share text", "video card", "interstitial card, closable", "banner",
                             "IntroScene", "LevelScene", "StickScene", "StoreScene"}) {
        EXPECT_TRUE(stepsWithText_.count(step)) << "the walk shows nothing at " << step;
    }
    std::set<std::string> englishWords;
    // Stored in the cleaned form, so the comparison ignores case, spacing, the brand, addresses
    // and paths.
    for (const auto& [text, where] : english) englishWords.insert(Words(text));

    // The language list names every language in its own words, whatever the game's language.
    Localization& table = LocalizationService::Get();
    std::set<std::string> languageNames;
    for (int l : table.AvailableLanguages()) languageNames.insert(Words(table.LookupIn(l, "^language_name")));

    LocalizationService::SetLanguage(code);
    for (const auto& [text, where] : Walk()) {
        const std::string words = Words(text);
        // Texts without a Latin word cannot be English, and language names stay in their own words
        // by design.
        if (!HasLatinWord(words) || languageNames.count(words)) continue;
        // A shared word is excused only in the languages listed for it: "LEVEL" may stand in DE
        // but not in FR.
        if (auto shared = kSharedWords.find(words); shared != kSharedWords.end() && shared->second.count(code)) continue;
        // The whole cleaned text has to equal one from the English walk; single words inside a
        // longer text are not compared.
        EXPECT_EQ(englishWords.count(words), 0u) << code << " shows English \"" << text << "\" (" << where << ")";
        // The mark that starts every key must not reach the screen, as it would mean that a key is
        // shown in place of its text.
        EXPECT_EQ(text.find('^'), std::string::npos) << code << " shows a key: \"" << text << "\" (" << where << ")";
    }
}

// Range leaves out its end, so this runs from 1 to the last language. The language code becomes
// part of the test's name.
INSTANTIATE_TEST_SUITE_P(EveryOtherLanguage, LanguageWalkTest, ::testing::Range(1, kLanguageCount),
                         [](const auto& info) { return std::string(LanguageCode(info.param)); });

}  // namespace
}  // namespace ts::test
