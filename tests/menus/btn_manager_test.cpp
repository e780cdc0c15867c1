// The button component: where a click goes by targetScene, when its sounds play by soundMode,
// the intro scene's links and the sound icon.
#include "content/global_objects.h"
#include "content/sounds.h"
#include "content/sprites.h"
#include "gameplay/sound_manager.h"
#include "menus/btn_manager.h"
#include "services/localization_service.h"
#include "build_settings/build_settings.h"
#include "support/game_fixture.h"

namespace ts::test {

namespace {

// A scene controller that notes how many sounds had played when its action ran.
class RecordingActions : public Component, public SceneButtonActions {
public:
    bool RunButtonAction(const ButtonAction& action) override {
        lastAction = action.actionId;
        soundsAtAction = soundsSoFar ? soundsSoFar() : 0;
        ++runs;
        return endEarly;
    }
    std::function<size_t()> soundsSoFar;
    int lastAction = -1, runs = 0;
    size_t soundsAtAction = 0;
    bool endEarly = false;
};

class BtnManagerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterSounds(engine().resources);
        RegisterSprites(engine().resources);
        for (const char* name : {"StoreScene", "LevelScene", "IntroScene"})
            engine().scenes.Register(name, [this](World& w) { Build(w); });
    }
    void Build(World& w) {
        AddGlobalObjects(w);   // the configuration holds the store links
        Object& sound = w.Create("Sound");
        sound.Add<AudioSource>();
        sound.Add<AudioSource>();
        ApplySounds(sound.Add<SoundManager>(), engine().resources);
        Object& controller = w.Create("Controller");
        actions = &controller.Add<RecordingActions>();
        actions->soundsSoFar = [this] { return game().audio().OneShots().size(); };
        Object& canvas = w.Create("Canvas");
        canvas.Add<RectTransform>().Stretch();
        canvas.Add<Canvas>();
        panel = &w.Create("Panel", &canvas);
        panel->Add<RectTransform>().Stretch();
        Object& b = w.Create("Button", panel.get());
        b.Add<RectTransform>();
        b.Add<Button>();
        button = &b.Add<BtnManager>();
        Object& icon = w.Create("Image", &b);
        icon.Add<RectTransform>();
        icon.Add<Image>();
        Object& caption = w.Create("Text", &b);
        caption.Add<RectTransform>();
        caption.Add<Text>().SetText("^sound");
        caption.Add<LocalizedText>();
    }
    void Load(const char* scene) {
        engine().scenes.Load(scene);
        game().Frames(2);   // built, then started (the click listener is set on start)
    }
    void Click() { engine().ui.ClickButton(*button->button); }
    size_t Sounds(const char* clip) { return game().audio().OneShots(clip).size(); }

    RecordingActions* actions = nullptr;
    Ref<Object> panel;
    Ref<BtnManager> button;
};

TEST_F(BtnManagerTest, SoundModesPlayTheirSoundBeforeOrAfterTheAction) {
    struct Case { int mode; size_t atAction; size_t clicks; size_t refusals; };
    for (const Case c : {Case{1, 1, 1, 0}, Case{2, 0, 1, 0}, Case{-1, 0, 0, 1}, Case{0, 0, 0, 0}}) {
        Load("StoreScene");
        game().audio().Clear();
        button->soundMode = c.mode;
        button->actionId = 7;
        Click();
        EXPECT_EQ(actions->lastAction, 7);
        EXPECT_EQ(actions->soundsAtAction, c.atAction) << "mode " << c.mode;
        EXPECT_EQ(Sounds("Click"), c.clicks) << "mode " << c.mode;
        EXPECT_EQ(Sounds("Refusal"), c.refusals) << "mode " << c.mode;
    }
    // An action that ends the click early leaves out the after-sound.
    Load("StoreScene");
    game().audio().Clear();
    button->soundMode = 2;
    actions->endEarly = true;
    Click();
    EXPECT_EQ(Sounds("Click"), 0u);
}

// A button on a kept object belongs to no scene of the game, whichever scene is loaded: it
// plays its sounds and dispatches nothing.
TEST_F(BtnManagerTest, AButtonOnAKeptObjectDispatchesOnlyItsSounds) {
    Load("StoreScene");
    World& w = engine().world;
    Object& kept = w.Create("KeptCanvas");
    kept.Add<RectTransform>().Stretch();
    kept.Add<Canvas>();
    Object& b = w.Create("KeptButton", &kept);
    b.Add<RectTransform>();
    Button& keptButton = b.Add<Button>();
    BtnManager& manager = b.Add<BtnManager>();
    manager.actionId = 7;
    w.KeepOnLoad(kept);
    game().Frame();   // started: the click listener is set
    game().audio().Clear();
    engine().ui.ClickButton(keptButton);
    EXPECT_EQ(actions->runs, 0);
    EXPECT_EQ(Sounds("Click"), 1u);
    button->actionId = 7;   // the scene's own button still reaches the scene
    Click();
    EXPECT_EQ(actions->runs, 1);
}

TEST_F(BtnManagerTest, TargetSceneDecidesWhereTheClickGoes) {
    Load("StoreScene");
    button->targetScene = 3;
    Click();
    game().Frame();
    EXPECT_EQ(engine().scenes.ActiveName(), "LevelScene");
    EXPECT_EQ(actions->runs, 0);

    Load("StoreScene");
    game().audio().Clear();
    for (int target : {6, 42, 99}) {
        button->targetScene = target;
        Click();
    }
    game().Frame();
    EXPECT_EQ(engine().scenes.ActiveName(), "StoreScene");
    EXPECT_EQ(actions->runs, 0);
    EXPECT_EQ(Sounds("Click"), 3u);   // sound mode 1 still clicks

    button->targetScene = BtnManager::kDestroySelf;
    const Ref<Object> self(&button->object());
    Click();
    EXPECT_FALSE(self);
    EXPECT_TRUE(panel);

    Load("StoreScene");
    button->targetScene = BtnManager::kDestroyParent;
    Click();
    EXPECT_FALSE(panel);   // the whole pop-up the button sits in
}

TEST_F(BtnManagerTest, TheIntroSceneOpensItsThreeLinks) {
    Load("IntroScene");
    for (int id : {2, 3, 13, 99}) {
        button->actionId = id;
        Click();
    }
    const BuildSettings& build = DefaultBuildSettings();
    EXPECT_EQ(game().device().openedUrls,
              (std::vector<std::string>{build.makerPageLink, build.musicCreditsLink, build.storeLinks[0]}));
    EXPECT_EQ(actions->runs, 0);   // the intro's actions are the button's own
}

TEST_F(BtnManagerTest, TheSoundIconAndCaptionShowTheSetting) {
    Load("StoreScene");
    Image* icon = button->object().FindChild("Image")->Get<Image>();
    LocalizedText* caption = button->object().FindChild("Text")->Get<LocalizedText>();
    struct Case { int setting; const char* sprite; const char* words; };
    for (const Case c : {Case{0, "Btn_SoundOn", "^sound_on"}, Case{-1, "Btn_MusicOff", "^music_off"}, Case{1, "Btn_SoundOff", "^sound_off"}}) {
        SoundManager::Instance->soundSetting = c.setting;
        button->RefreshSoundIcon();
        ASSERT_TRUE(icon->sprite);
        EXPECT_EQ(icon->sprite->name, c.sprite);
        EXPECT_EQ(caption->Key(), c.words);
        EXPECT_EQ(button->object().FindChild("Text")->Get<Text>()->GetText(), LocalizationService::Lookup(c.words));
    }
}

}  // namespace
}  // namespace ts::test
