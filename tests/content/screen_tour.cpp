// Opening every screen of the game directly, settled, for the layout and screenshot tests.
#include "screen_tour.h"

#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "menus/vexa_transform_tween.h"
#include "platform/engine/engine.h"
#include "scenes/intro_scene_controller.h"
#include "scenes/level_scene_controller.h"
#include "scenes/stick_scene_controller.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "services/msg_window.h"
#include "twoplayer/match_session.h"

namespace ts::test {

namespace {

// Builds the list of stops in the constructor and shows one at a time through Visit. A stop
// carries two callbacks, one to open its screen and one to find its title, and both run later,
// against the scene loaded by then. Visit clears what an earlier stop may have left, brings up the
// scene by running frames, calls the opener and then ends the entrances. The main scene stays
// loaded between its stops, so texts, captions and panels set by one opener are still there for
// the next.
MainController& Main() { return *MainController::Instance; }
// Gives null while the panel's slot is empty, so a title lookup can report a missing panel. The
// path starts below the panel, as in "Card/Title" under Lobby.
const Object* Child(PanelObject panel, const char* path) {
    Object* p = Main().panels[static_cast<size_t>(panel)].get();
    return p ? p->FindChild(path) : nullptr;
}
const Object* Named(Engine& e, const char* name) { return e.world.Find(name); }

// Runs before a stop opens, because the leaderboard and share stops take their title from
// First<MsgWindow>(), which has to be the window they just showed.
void CloseMessageWindows(Engine& e) {
    e.world.Each<MsgWindow>([](MsgWindow& w) { w.Close(); });
}

}  // namespace

// Stops of one scene are added next to each other, which lets a caller group them and load the
// scene once. The [&e] lookups refer to the engine itself, not to the local name, so the engine
// must outlive the tour.
ScreenTour::ScreenTour(Engine& engine, std::function<void()> frame) : engine_(engine), frame_(std::move(frame)) {
    AddMainStops();
    Engine& e = engine_;
    stops_.push_back({"intro_links", "IntroScene", [] {}, [&e] { return Named(e, "MusicCredits"); }});
    stops_.push_back({"intro_credits", "IntroScene", [] { IntroSceneController::Instance->RunButtonAction({-1, IntroSceneController::kOpenCredits, 0, nullptr}); },
                      [&e] { return Named(e, "LibrariesText"); }});
    // Hides the popup first, since a walk through several languages comes back here from
    // levels_popup with the scene still loaded: levels, levels_popup, levels, levels_popup.
    stops_.push_back({"levels", "LevelScene", [] { LevelSceneController::Instance->HidePopup(); }, [&e] { return Named(e, "CoinLabel"); }});
    stops_.push_back({"levels_popup", "LevelScene", [] { LevelSceneController::Instance->ShowPopup(0); },
                      [] { return LevelSceneController::Instance->popup->FindChild("NotEnoughCoins/Title"); }});
    stops_.push_back({"sticks", "StickScene", [] { StickSceneController::Instance->HidePopup(); }, [&e] { return Named(e, "Title"); }});
    stops_.push_back({"sticks_popup", "StickScene", [] { StickSceneController::Instance->ShowPopup(0); },
                      [] { return StickSceneController::Instance->popup->FindChild("NotEnoughCoins/Card/Title"); }});
    stops_.push_back({"store", "StoreScene", [] {}, [&e] { return Named(e, "Heading"); }});
}

void ScreenTour::AddMainStops() {
    Engine& e = engine_;
    // Makes an opener that shows one overlay after hiding the others. The id is captured by value,
    // and the stops below copy this lambda too, because they run long after this function has
    // returned.
    auto overlay = [](PanelObject id) {
        return [id] {
            Main().HideOverlayPanels();
            Main().ShowPanelObject(id);
        };
    };
    auto add = [&](std::string name, std::function<void()> open, std::function<const Object*()> title) {
        stops_.push_back({std::move(name), "MainScene", std::move(open), std::move(title)});
    };
    add("main_home", [] { Main().OpenPanel(PanelFlow::Home); }, [] { return Child(PanelObject::Home, "Title"); });
    // Home is opened before the popup, so the settings start from the same panel whichever stop
    // came earlier.
    add("main_settings", [] {
        Main().OpenPanel(PanelFlow::Home);
        Main().OpenPanel(PanelFlow::Popup);
    }, [] { return Child(PanelObject::Popup, "Card/SoundButton/Text"); });
    add("main_languages", [] { Main().OpenPanel(PanelFlow::LanguageList); }, [] { return Child(PanelObject::LanguageList, "Header/Title"); });
    add("main_two_players", overlay(PanelObject::Lobby), [] { return Child(PanelObject::Lobby, "Card/Title"); });
    add("main_join_room", overlay(PanelObject::JoinRoom), [] { return Child(PanelObject::JoinRoom, "Card/Title"); });
    add("main_room", [overlay] {
        overlay(PanelObject::Room)();
        // The room id and a two-line member list are written straight into the labels, so there is
        // text to measure without a connection. Without a session the panel is shown as it is.
        if (MatchSession* net = MatchSession::Instance.get()) {
            if (net->roomIdText) net->roomIdText->SetText("4711");
            if (net->memberListText) net->memberListText->SetText("Ann\n#Guest 02");
        }
    }, [] { return Child(PanelObject::Room, "Card/RoomId"); });
    add("main_rules", [] {
        Main().OpenPanel(PanelFlow::Home);
        Main().ShowMessage(0);
    }, [] { return Main().messageBox->FindChild("Rules/Text"); });
    // No attempt is running here, so the parts of the play screen are switched on and filled by
    // hand, on top of the overlay.
    add("main_ingame", [overlay] {
        overlay(PanelObject::InGame)();
        Main().HidePanelObject(PanelObject::CoinBar);   // as in running play
        PlayerController::Instance->hintButton->object().SetActive(true);
        PlayerController::Instance->remainingLabel->SetText("17");
        PlayerController::Instance->levelLabel->SetText("02-07");
        PlayerController::Instance->levelCaption->SetActive(true);
        PlayerController::Instance->remainingCaption->SetActive(true);   // a level counts the dots left
        Text& notice = *PlayerController::Instance->hintNotice;   // as just after a hint
        // The wording is looked up while the stop opens, so SetLanguage has to come before Visit.
        notice.SetText(LocalizationService::Lookup("^hint_opened", {"02-08"}));
        notice.color.a = 1;
        notice.object().SetActive(true);
    }, [] { return &PlayerController::Instance->remainingLabel->object(); });
    add("main_start_hint", [overlay] {
        overlay(PanelObject::InGame)();
        Main().HidePanelObject(PanelObject::CoinBar);
        Main().ShowPanelObject(PanelObject::StartHint);
        // Its pulse would leave the words at any brightness: shown at the bright end.
        if (Text* tap = Main().panels[static_cast<size_t>(PanelObject::StartHint)]->FindChild("TapToStart")->Get<Text>()) {
            // The tween goes before the alpha is set: Settle advances the tweens afterwards, and a
            // live pulse would overwrite the 0.8.
            E().tweens.Kill(*tap);
            tap->color.a = 0.8f;
        }
    }, [] { return Child(PanelObject::StartHint, "TapToStart"); });
    add("main_hints", [overlay] {
        overlay(PanelObject::InGame)();
        Main().ShowPanelObject(PanelObject::CoinBar);   // the panel brings the balance along
        PlayerController::Instance->hintButton->object().SetActive(true);
        PlayerController::Instance->hintPanel->SetActive(true);
    }, [] { return PlayerController::Instance->hintPanel->FindChild("Card/Title"); });
    add("main_continue", [] {
        PlayerController::Instance->hintButton->object().SetActive(false);   // an ended attempt hides it
        Main().OpenPanel(PanelFlow::ContinueOffer);
        Main().coinContinueHint->SetActive(true);   // the longest the offer gets
    }, [] { return Child(PanelObject::ContinueOffer, "Box/Title"); });
    // The numbers are in place before the panel opens, so they are what it finds. A score of 15
    // beats both earlier bests, 12 and 10.
    add("main_result", [] {
        PlayerController::Instance->remainingCaption->SetActive(false);   // endless: the number is the score
        PlayerController::Instance->remainingLabel->SetText("15");
        ScoreManager::Instance->score = 15;
        ScoreManager::Instance->bestAtStart = 12;
        ScoreManager::Instance->launchBestAtStart = 10;
        PlayerController::Instance->hintButton->object().SetActive(false);
        Main().OpenPanel(PanelFlow::Result);
    }, [] { return &Main().bestLabel->object(); });
    add("main_result_level", [] {
        PlayerController::Instance->remainingCaption->SetActive(true);
        PlayerController::Instance->remainingLabel->SetText("20");
        // The panel opens first and the two groups are switched after it, so the level group is
        // the one left showing whatever OpenPanel chose.
        Main().OpenPanel(PanelFlow::Result);
        Main().endlessResultGroup->SetActive(false);
        Main().levelResultGroup->SetActive(true);
    }, [] { return &Main().resultTitle->object(); });
    add("main_leaderboard", [] {
        Main().OpenPanel(PanelFlow::Home);
        // Three lines, each a translated label with a fixed value: 15, 2-7 and 140. The labels are
        // joined into one string here, in the language set at this moment.
        GlobalHelper::ShowMessageBox(LocalizationService::Lookup("^board_best") + ": 15\n" + LocalizationService::Lookup("^board_level") +
                                         ": 2-7\n" + LocalizationService::Lookup("^board_total") + ": 140",
                                     LocalizationService::Lookup("^leaderboards"), std::nullopt, 0);
    }, [&e] { return e.world.First<MsgWindow>()->object().FindChild("Panel/Message"); });
    add("main_share_notice", [] {
        Main().OpenPanel(PanelFlow::Home);
        GlobalHelper::ShowMessage(LocalizationService::Lookup("^share_saved", {"ScreenShot.png", "~/.local/share/tapsphere"}));
    }, [&e] { return e.world.First<MsgWindow>()->object().FindChild("Panel/Message"); });
}

// Returns at once when the scene is already active, so nothing is reloaded and the state left by
// earlier stops remains.
void ScreenTour::EnsureScene(const std::string& name) {
    if (engine_.scenes.ActiveName() == name) return;
    engine_.scenes.Load(name);
    // The new scene becomes active while frames run, not necessarily inside Load. The limit of 600
    // frames keeps the loop from running forever if it never does.
    for (int i = 0; i < 600 && engine_.scenes.ActiveName() != name; ++i) frame_();
    frame_();   // the scene's parts start their entrances
}

void ScreenTour::Settle() {
    // The menu scenes grow their parts in by their own clock, the panels by tweens: both end now
    // (a looping fade stops somewhere).
    engine_.world.Each<VexaTransformTween>([](VexaTransformTween& t) {
        // Zeroing the clocks moves nothing by itself; the frame run below lets the components act
        // on it. The engine's tweens are then advanced by 5 in one step, without waiting for real
        // time.
        for (VexaTransformTween::Channel& c : t.channels) c.remaining = 0;
    });
    frame_();
    engine_.tweens.Advance(5);
}

// The order matters: leftovers are cleared first, then the scene is made active, and only then
// does the opener run, since openers use the controllers' Instance without checking it.
void ScreenTour::Visit(const TourStop& stop) {
    CloseMessageWindows(engine_);
    // On the first visit the main scene may not be loaded yet, so the controller and the parts
    // below are checked before use. The message box, hint panel and hint notice are switched off
    // here because the openers that show them do not hide them again.
    if (stop.scene == "MainScene" && MainController::Instance) {
        if (Object* box = Main().messageBox.get()) box->SetActive(false);
        if (PlayerController::Instance && PlayerController::Instance->hintPanel) PlayerController::Instance->hintPanel->SetActive(false);
        if (PlayerController::Instance && PlayerController::Instance->hintNotice) PlayerController::Instance->hintNotice->object().SetActive(false);
    }
    EnsureScene(stop.scene);
    stop.open();
    Settle();
}

void ScreenTour::SetLanguage(int id) { LocalizationService::Get().SetLanguage(id); }

}  // namespace ts::test
