// What the scenes are made of: every shown key translated in all fourteen languages, the named
// icons drawn, the sounds clean at their ends and the two tracks seamless at their loop point.
#include "build_settings/build_settings.h"
#include "content/sprites.h"
#include "gameplay/main_controller.h"
#include "scenes/intro_scene_controller.h"
#include "scenes/level_scene_controller.h"
#include "scenes/stick_scene_controller.h"
#include "scenes/store_scene_controller.h"
#include "gameplay/sound_manager.h"
#include "support/main_scene_fixture.h"
#include "services/localization.h"
#include "services/localization_service.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace ts::test {

namespace {

// The table file read on its own: key -> the texts of its columns.
std::map<std::string, std::vector<std::string>> ReadTable() {
    // Opened as binary so that line ends arrive unchanged on every platform; a carriage return is
    // taken off below.
    std::ifstream in(LocalizationTablePath(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::map<std::string, std::vector<std::string>> rows;
    std::string line;
    while (std::getline(all, line)) {
        // Left in place, the carriage return would join the last language's text and make an empty
        // cell look filled.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only lines that start with the key mark are rows of texts; headings and blank lines are
        // passed over.
        if (line.empty() || line[0] != '^') continue;
        std::vector<std::string> fields;
        // getline yields no field after a final tab, so an empty last column makes the row one
        // text short. The column count in the test catches that.
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t')) fields.push_back(cell);
        // The first field is the key and the rest are its columns in language order. If a key
        // comes twice, the later row replaces the earlier one.
        rows[fields[0]] = std::vector<std::string>(fields.begin() + 1, fields.end());
    }
    return rows;
}

// Walks the object and everything below it without asking whether it is active, so hidden panels
// are covered too. An object with a LocalizedText must also have a Text, because the fallback
// reads it directly.
void CollectKeys(const Object& o, std::set<std::string>& keys) {
    // An element that was never shown still holds its key as its text.
    if (const auto* t = o.Get<LocalizedText>()) {
        const std::string key = t->Key().empty() ? o.Get<Text>()->GetText() : t->Key();
        if (!key.empty()) keys.insert(key);
    }
    for (const Object* c : o.Children()) CollectKeys(*c, keys);
}

class ContentTest : public MainSceneTest {
protected:
    // Adds to the caller's set instead of replacing it, so the keys of several scenes gather there
    // and a shared key is checked once.
    void CollectScene(std::set<std::string>& keys) {
        for (const Object* root : engine().world.Roots()) CollectKeys(*root, keys);
    }
};

TEST_F(ContentTest, EveryShownKeyIsTranslatedInEveryLanguage) {
    std::set<std::string> keys;
    CollectScene(keys);   // the main scene with its kept objects (the loader's screen among them)
    for (const char* scene : {"IntroScene", "LevelScene", "StickScene", "StoreScene"}) {
        engine().scenes.Load(scene);
        game().Frames(2);
        CollectScene(keys);
    }
    // These are added by hand so that they are checked even when no collected element holds them
    // at this moment.
    for (const char* key : {"^success", "^game_over", "^high_score", "^high_score_now", "^language_name"}) keys.insert(key);
    // With few or no keys collected the loop below would pass without proving much, so the walk
    // must first show that it found enough.
    ASSERT_GT(keys.size(), 40u);
    const auto table = ReadTable();
    for (const std::string& key : keys) {
        auto row = table.find(key);
        ASSERT_NE(row, table.end()) << key << " is not in the table";
        // This must stop the test before the loop, which indexes the row by language number.
        ASSERT_EQ(row->second.size(), static_cast<size_t>(kLanguageCount)) << key;
        for (int lang = 0; lang < kLanguageCount; ++lang)
            EXPECT_FALSE(row->second[static_cast<size_t>(lang)].empty()) << key << " in " << LanguageCode(lang);
    }
}

TEST_F(ContentTest, TheCreditsPanelListsWhatTheGameIsMadeWithAndLinksItsMusicPage) {
    engine().scenes.Load("IntroScene");
    game().Frames(2);
    // The panel is held by reference from here on, so the same object is checked closed, open and
    // closed again.
    const Ref<Object> credits(engine().world.Find("IntroSceneController")->Get<IntroSceneController>()->creditsPanel);
    ASSERT_TRUE(credits);
    EXPECT_FALSE(credits->ActiveSelf());
    ASSERT_TRUE(Click("MusicCredits"));
    EXPECT_TRUE(credits->ActiveSelf());
    EXPECT_TRUE(game().device().openedUrls.empty()) << "the credits open in the game, not in a browser";
    const std::string libraries = credits->FindChild("Card/LibrariesText")->Get<Text>()->GetText();
    // Each name is looked up as part of the text, so the order and the wording around it may
    // change freely.
    for (const char* shipped : {"SDL2", "SDL2_ttf", "SDL2_mixer", "FreeType", "fontconfig", "{fmt}", "OpenSSL", "hiredis"})
        EXPECT_NE(libraries.find(shipped), std::string::npos) << shipped;
    EXPECT_NE(credits->FindChild("Card/FontsText")->Get<Text>()->GetText().find("DejaVu Sans"), std::string::npos);
    ASSERT_TRUE(Click("MusicPage"));
    ASSERT_TRUE(Click("CreditsBack"));
    EXPECT_FALSE(credits->ActiveSelf());
    ASSERT_TRUE(Click("StoreLink"));
    const BuildSettings& build = DefaultBuildSettings();
    // The device keeps the opened addresses in order over the whole test: the music page first,
    // then the store page. Opening the credits must have added none.
    EXPECT_EQ(game().device().openedUrls, (std::vector<std::string>{build.musicCreditsLink, build.storeLinks[0]}));
    EXPECT_EQ(game().device().openedUrls.back().find("android"), std::string::npos) << "a desktop rates on the desktop page";
}

// The settings' credits entry opens the links page: its back button and the back keys lead out,
// the credits panel first when it is open.
TEST_F(ContentTest, TheCreditsAndTheLinksPageHaveAWayBack) {
    // A failed ASSERT in a lambda leaves only the lambda, not the test around it.
    auto openLinks = [this] {
        ASSERT_TRUE(Click("HomeSettings"));
        game().Frames(40);   // the pop-up scales in
        ASSERT_TRUE(Click("CreditsButton"));
        // RunUntil may also end at its time limit, so the scene name is checked again right after
        // it.
        RunUntil([this] { return engine().scenes.ActiveName() == "IntroScene" && Find("IntroBack"); }, 5);
        ASSERT_EQ(engine().scenes.ActiveName(), "IntroScene");
    };
    // The scene name alone is not enough: the settings button must be there too, because the next
    // round clicks it.
    auto inGame = [this] { return engine().scenes.ActiveName() == "MainScene" && Find("HomeSettings"); };
    // Each key makes the full round trip, from the game to the links page and back, so every round
    // starts from the main scene.
    for (Key key : {Key::Escape, Key::Back, Key::GamepadB}) {
        SCOPED_TRACE(static_cast<int>(key));
        openLinks();
        // Taken anew in each round, because the links page is loaded again each time.
        const Ref<Object> credits(IntroSceneController::Instance->creditsPanel);
        ASSERT_TRUE(Click("MusicCredits"));
        ASSERT_TRUE(credits->ActiveSelf());
        game().PressKey(key);
        game().Frames(2);
        EXPECT_FALSE(credits->ActiveSelf()) << "the key closes the credits";
        EXPECT_EQ(engine().scenes.ActiveName(), "IntroScene") << "and only them";
        game().PressKey(key);
        RunUntil(inGame, 5);
        EXPECT_TRUE(inGame()) << "a second press goes back to the game";
    }
    openLinks();
    ASSERT_TRUE(Click("IntroBack"));
    RunUntil(inGame, 5);
    EXPECT_TRUE(inGame());
}

// A player compares the balance from one screen with the next: it is written one way on all.
class BalanceTest : public ContentTest {
protected:
    // The save has to exist before the game starts and reads it. The 2 is the balance that every
    // label must show as 0002.
    void BeforeStart() override { SaveVeteran(8, 2); }
};

TEST_F(BalanceTest, TheBalanceReadsTheSameOnEveryScreen) {
    // The two labels of the main scene are copied as text now, before the loop loads other scenes
    // over it.
    std::map<std::string, std::string> shown{{"home", main().homeCoinLabel->GetText()}, {"coin bar", main().coinLabel->GetText()}};
    // Functions rather than pointers, because each controller's Instance can be asked for its
    // label only once its scene is loaded.
    const std::pair<const char*, std::function<Text*()>> scenes[] = {
        {"LevelScene", [] { return LevelSceneController::Instance->coinsText.get(); }},
        {"StickScene", [] { return StickSceneController::Instance->coinsText.get(); }},
        {"StoreScene", [] { return StoreSceneController::Instance->coinsText.get(); }}};
    for (const auto& [scene, label] : scenes) {
        engine().scenes.Load(scene);
        game().Frames(2);
        ASSERT_NE(label(), nullptr) << scene;
        shown[scene] = label()->GetText();
    }
    // Comparing every screen with one fixed text also proves that they agree with each other.
    for (const auto& [screen, text] : shown) EXPECT_EQ(text, "0002") << screen;
}

TEST_F(ContentTest, TheNamedIconsAreDrawnFlatWithCleanEdges) {
    const char* named[] = {"SpeedFast", "SpeedNormal", "Btn_WatchAd0", "Btn_CoinContinue", "Btn_SoundOn", "Btn_SoundOff",
                           "Btn_MusicOff", "Btn_Arcade", "Btn_Done", "Btn_Play", "Btn_Home", "Btn_Restart", "Coin"};
    for (const char* name : named) {
        auto sprite = engine().resources.LoadSprite(std::string(kButtonSpritePrefix) + name);
        ASSERT_TRUE(sprite && sprite->texture) << name;
        Texture& t = *sprite->texture;
        ASSERT_GT(t.width, 0);
        EXPECT_TRUE(t.pixels.empty()) << name;   // a headless run has drawn nothing yet
        // Asking for the pixels is what draws them, so the check for an empty buffer has to come
        // before this call.
        const std::vector<uint8_t>& px = t.Pixels();
        ASSERT_EQ(px.size(), static_cast<size_t>(t.width * t.height * 4)) << name;
        int opaque = 0, partial = 0;
        // Four bytes per pixel with the opacity last, hence the start at 3 and the step of 4.
        for (size_t i = 3; i < px.size(); i += 4) {
            opaque += px[i] == 255;
            partial += px[i] > 0 && px[i] < 255;
        }
        const int total = t.width * t.height;
        // For a 100 by 100 icon, between 501 and 8999 pixels must be fully opaque.
        EXPECT_GT(opaque, total / 20) << name;            // a shape is there
        EXPECT_LT(opaque, total * 9 / 10) << name;        // and not a filled square
        EXPECT_GT(partial, 0) << name;                    // its edges are smoothed
        EXPECT_EQ(px[3], 0) << name;                      // a transparent corner
    }
    // Distinct icons look distinct: the three sound states differ from each other.
    auto pixels = [&](const char* n) { return engine().resources.LoadSprite(std::string(kButtonSpritePrefix) + n)->texture->Pixels(); };
    EXPECT_NE(pixels("Btn_SoundOn"), pixels("Btn_SoundOff"));
    EXPECT_NE(pixels("Btn_SoundOff"), pixels("Btn_MusicOff"));
}

TEST_F(ContentTest, EffectsEndInSilenceAndTheTracksLoopWithoutAClick) {
    SoundManager& s = *SoundManager::Instance;
    EXPECT_EQ(s.musicMode, 2);
    for (Sound* effect : {&s.tapSound, &s.collectSound, &s.crashSound, &s.successSound, &s.clickSound, &s.refusalSound}) {
        ASSERT_TRUE(effect->clip);
        // Read before Samples() is called, so that it can be compared with the length once the
        // samples exist.
        const float told = effect->clip->Length();
        const auto& x = effect->clip->Samples();
        ASSERT_FALSE(x.empty()) << effect->clip->name;
        EXPECT_EQ(effect->clip->Length(), told) << effect->clip->name;   // known before the samples are made
        EXPECT_LT(effect->clip->Length(), 1.5f) << effect->clip->name;
        float peak = 0;
        for (float v : x) peak = std::max(peak, std::abs(v));
        // A peak above 1 would be clipped on output, and one of 0.2 or less would be too faint.
        EXPECT_LE(peak, 1.f) << effect->clip->name;
        EXPECT_GT(peak, 0.2f) << effect->clip->name;
        // Sound that starts or stops far from zero is heard as a click; the end is held to a
        // tighter limit than the start.
        EXPECT_LT(std::abs(x.front()), 0.05f) << effect->clip->name;
        EXPECT_LT(std::abs(x.back()), 0.01f) << effect->clip->name;
    }
    for (Sound* track : {&s.menuMusic, &s.gameMusic}) {
        ASSERT_TRUE(track->clip);
        const float told = track->clip->Length();
        const auto& x = track->clip->Samples();
        EXPECT_EQ(track->clip->Length(), told) << track->clip->name;
        ASSERT_GT(track->clip->Length(), 8.f);
        std::vector<float> steps;
        for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
        // nth_element puts the value of rank 99 in 100 at its index without sorting the rest: with
        // 1000 steps that is index 990. The line below must read that same index.
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100), steps.end());
        const float typical = steps[steps.size() * 99 / 100];
        // When the track loops, the last sample is followed by the first, so this is the step
        // heard at the seam.
        const float seam = std::abs(x.front() - x.back());
        EXPECT_LE(seam, 2 * typical) << track->clip->name;   // the loop point is like any other step
    }
}

}  // namespace
}  // namespace ts::test
