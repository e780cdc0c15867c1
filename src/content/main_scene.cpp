// Building the main scene: the play world and the menus over it.
#include "content/persistent_objects.h"
#include "content/main_scene.h"

#include "content/global_objects.h"
#include "content/play_content.h"
#include "content/sounds.h"
#include "content/sprites.h"
#include "content/ui_content.h"
#include "gameplay/main_controller.h"
#include "gameplay/player_controller.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "menus/btn_manager.h"
#include "gameplay/main_scene_controller.h"
#include "services/localization_service.h"
#include "services/screen_shot.h"
#include "services/vexa_global_config.h"
#include "twoplayer/match_session.h"
#include "twoplayer/peer_transport.h"

#include <fmt/format.h>

namespace ts {

using namespace ui;

namespace {

constexpr int kMainCanvasOrder = 10;
constexpr float kStartHintAlphaFloor = 0.75f;   // "tap to start" pulses between this and full

ButtonParts RoundIconButton(World& w, Object* parent, std::string name, Place place, const char* icon, Color fill = kSecondary) {
    ButtonStyle style;
    style.fill = fill;
    style.icon = icon;
    style.radius = place.size.y * 0.5f;
    return MakeButton(w, parent, std::move(name), place, style);
}

ButtonParts BarButton(World& w, Object* parent, std::string name, Place place, const char* icon, const char* label) {
    ButtonStyle style;
    style.icon = icon;
    style.label = label;
    style.fontSize = 30;
    style.iconAbove = true;
    style.radius = 44;
    return MakeButton(w, parent, std::move(name), place, style);
}

ButtonParts PlayButton(World& w, Object* parent, std::string name, Place place) {
    ButtonStyle style;
    style.fill = kPrimary;
    style.icon = "Btn_Play";
    style.label = "^play";
    style.fontSize = 62;
    style.radius = place.size.y * 0.5f;
    ButtonParts b = MakeButton(w, parent, std::move(name), place, style);
    b.manager->actionId = ToInt(MainAction::Play);
    return b;
}

Object& Panel(World& w, Object& canvas, const char* name) { return Node(w, &canvas, name, Fill()); }

// The part of a panel between the in-game display's score at the top and `bottom`: its children
// sit at a share of its height, so the panel fits tall phones and 3:4 tablets alike.
Object& Box(World& w, Object& panel, float top, float bottom) { return Node(w, &panel, "Box", Fill({0, bottom}, {0, top})); }
Place Row(float share, Vec2 size, float x = 0) { return At({0.5f, share}, {x, 0}, size); }

// ---- Panel 0: the coin bar ---------------------------------------------------------------------

Object& BuildCoinBar(World& w, Object& canvas, MainController& main) {
    Object& panel = Panel(w, canvas, "CoinBar");
    main.coinLabel = &MakeCoinPill(w, &panel, "Coins", At({1, 1}, {-36, -96}, {290, 96}, {1, 0.5f}), "0000");
    return panel;
}

// ---- Panel 1: home -----------------------------------------------------------------------------

Object& BuildHome(World& w, Object& canvas, MainController& main) {
    Object& panel = Panel(w, canvas, "Home");
    Text& title = MakeLabel(w, &panel, "Title", At({0.5f, 1}, {0, -300}, {960, 190}), "^game_title", 124);
    title.bold = true;
    MakeLabel(w, &panel, "Tagline", At({0.5f, 1}, {0, -430}, {940, 80}), "^tagline", 40, kInkDim);
    main.homeCoinLabel = &MakeCoinPill(w, &panel, "Coins", At({1, 1}, {-36, -96}, {290, 96}, {1, 0.5f}), "0000");
    // Under the title, above the ball: the chosen stick stands on the ball below it, wherever the
    // window's shape puts the ball.
    ButtonParts play = PlayButton(w, &panel, "HomePlayButton", At({0.5f, 1}, {0, -640}, {580, 176}));
    main.playButtons.push_back(play.button);

    struct Entry { const char* name; const char* icon; const char* label; int target; int panel; };
    constexpr int kNoPanel = ButtonAction::kNoPanel, kNoScene = 0;
    const Entry row[] = {{"HomeLevels", "Btn_Levels", "^levels", ToInt(TargetScene::Level), kNoPanel},
                         {"HomeSticks", "Btn_Sticks", "^sticks", ToInt(TargetScene::Stick), kNoPanel},
                         {"HomeTwoPlayers", "Btn_TwoPlayers", "^two_players", kNoScene, ToInt(PanelFlow::TwoPlayerEntry)},
                         {"HomeStore", "Btn_Store", "^store", ToInt(TargetScene::Store), kNoPanel}};
    for (int i = 0; i < 4; ++i) {
        ButtonParts b = BarButton(w, &panel, row[i].name, At({0.5f, 0}, {-354.f + 236.f * static_cast<float>(i), 190}, {218, 200}),
                                  row[i].icon, row[i].label);
        b.manager->targetScene = row[i].target;
        b.manager->panelToOpen = row[i].panel;
    }
    RoundIconButton(w, &panel, "HomeSettings", At({0, 1}, {96, -96}, {124, 124}), "Btn_Settings").manager->actionId = ToInt(MainAction::SettingsPopup);
    return panel;
}

// ---- Panel 2: the in-game display ----------------------------------------------------------------

Object& BuildHud(World& w, Object& canvas, PlayerController& play) {
    Object& panel = Panel(w, canvas, "InGame");
    RoundIconButton(w, &panel, "RestartButton", At({0, 1}, {96, -96}, {124, 124}), "Btn_Restart").manager->actionId = ToInt(MainAction::Restart);
    // "Level 02-07": the caption before the number, the pair about the middle.
    Text& caption = MakeLabel(w, &panel, "LevelCaption", At({0.5f, 1}, {-16, -72}, {250, 70}, {1, 0.5f}), "^level", 40, kInkDim,
                              TextAlign::MiddleRight);
    play.levelCaption = &caption.object();
    caption.object().SetActive(false);
    play.levelLabel = &MakeLabel(w, &panel, "LevelLabel", At({0.5f, 1}, {-4, -72}, {220, 70}, {0, 0.5f}), " ", 44, kInk,
                                 TextAlign::MiddleLeft);
    Text& remaining = MakeLabel(w, &panel, "RemainingLabel", At({0.5f, 1}, {0, -200}, {640, 180}), "0", 156);
    remaining.bold = true;
    play.remainingLabel = &remaining;
    // In a level the big number counts down the dots still to collect; beside "GAME OVER" it
    // would read as a score without these words. They follow it as a unit would, clear of three
    // digits, since the result's header takes the room below it.
    Text& left = MakeLabel(w, &panel, "RemainingCaption", At({0.5f, 1}, {150, -236}, {330, 92}, {0, 0.5f}), "^remaining", 34,
                           kInkDim, TextAlign::MiddleLeft);
    play.remainingCaption = &left.object();
    left.object().SetActive(false);
    // Below the coin bar, which the hint panel shows over the play, and below the dots-left
    // caption and the hint's notice, which share the top rows.
    ButtonParts hint = RoundIconButton(w, &panel, "HintButton", At({1, 1}, {-96, -470}, {124, 124}), "SpeedNormal");
    hint.manager->actionId = ToInt(MainAction::Hint);
    play.hintButton = hint.button;
    Text& notice = MakeLabel(w, &panel, "HintNotice", At({0.5f, 1}, {0, -350}, {900, 110}), " ", 42, kGold);
    notice.bold = true;
    notice.object().SetActive(false);
    play.hintNotice = &notice;
    return panel;
}

// ---- Panel 3: the continue offer -----------------------------------------------------------------

Image& Countdown(World& w, Object& button, float inset) {
    Image& ring = MakeImage(w, &button, "Countdown", Fill({-inset, -inset}, {-inset, -inset}), kInk, RingSprite(E().resources));
    ring.fillMethod = FillMethod::Radial360;
    ring.fillOrigin = 2;
    return ring;
}

Object& BuildContinueOffer(World& w, Object& canvas, MainController& main) {
    Object& panel = Panel(w, canvas, "ContinueOffer");
    Object& box = Box(w, panel, 320, 40);
    Text& title = MakeLabel(w, &box, "Title", Row(0.93f, {960, 110}), "^continue_question", 84);
    title.bold = true;

    ButtonStyle primaryStyle;
    primaryStyle.fill = kPrimary;
    primaryStyle.icon = "Btn_WatchAd0";
    primaryStyle.radius = 190;
    ButtonParts primary = MakeButton(w, &box, "ContinuePrimary", Row(0.64f, {380, 380}), primaryStyle);
    main.adCountdownImage = &Countdown(w, *primary.root, 22);

    ButtonStyle secondaryStyle;
    secondaryStyle.icon = "Btn_CoinContinue";
    secondaryStyle.radius = 130;
    ButtonParts secondary = MakeButton(w, &box, "ContinueSecondary", Row(0.30f, {260, 260}), secondaryStyle);
    main.coinCountdownImage = &Countdown(w, *secondary.root, 14);
    Image& price = MakeImage(w, secondary.root, "PriceCoin", At({1, 0.5f}, {60, 0}, {64, 64}), kInk, Icon("Coin"));
    main.coinPriceImage = &price;
    MakeLabel(w, secondary.root, "Price", At({1, 0.5f}, {160, 0}, {120, 64}),
              fmt::format("{}", VexaGlobalConfig::Current().continueCost), 48, kGold, TextAlign::MiddleLeft).bold = true;

    // Beside the coin continue, across from its price: the offer's rows keep their room on short screens.
    Text& hint = MakeLabel(w, secondary.root, "NeedsSecondStick", At({0, 0.5f}, {-28, 0}, {300, 160}, {1, 0.5f}),
                           "^needs_second_stick", 34, kInkDim, TextAlign::MiddleRight);
    main.coinContinueHint = &hint.object();
    hint.object().SetActive(false);

    ButtonStyle skip;
    skip.label = "^no_thanks";
    skip.fontSize = 44;
    MakeButton(w, &box, "NoThanks", Row(0.06f, {440, 110}), skip).manager->actionId = ToInt(MainAction::RefuseContinue);
    return panel;
}

// ---- Panel 4: the result -------------------------------------------------------------------------

void BuildEndlessGroup(World& w, Object& box, MainController& main) {
    Object& group = Node(w, &box, "EndlessResult", Row(0.72f, {960, 300}));
    auto stat = [&](const char* name, float x, const char* key) -> Text& {
        Image& card = MakeRoundedImage(w, &group, name, At({0.5f, 0.5f}, {x, 45}, {420, 190}), kSecondary, 40);
        MakeLabel(w, &card.object(), "Caption", At({0.5f, 1}, {0, -40}, {400, 56}), key, 36, kInkDim);
        Text& value = MakeLabel(w, &card.object(), "Value", At({0.5f, 0}, {0, 62}, {400, 110}), "000", 86);
        value.bold = true;
        return value;
    };
    // What the numbers are: the records as they stood before this attempt, which a new record beats.
    main.bestLabel = &stat("Best", -230, "^best_before");
    main.launchBestLabel = &stat("SessionBest", 230, "^session_best");
    Text& record = MakeLabel(w, &group, "Record", At({0.5f, 0.5f}, {0, -105}, {960, 70}), "^high_score", 50, kGold);
    record.bold = true;
    main.recordLabel = &record;
    main.endlessResultGroup = &group;
}

void BuildResultBar(World& w, Object& panel, MainController& main) {
    Object& bar = Node(w, &panel, "ResultBar", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {1024, 250}});
    struct Entry { const char* name; const char* icon; const char* label; int target; };
    const Entry row[] = {{"ResultLevels", "Btn_Levels", "^levels", ToInt(TargetScene::Level)},
                         {"ResultSticks", "Btn_Sticks", "^sticks", ToInt(TargetScene::Stick)},
                         {"ResultStore", "Btn_Store", "^store", ToInt(TargetScene::Store)}};
    Object* made[3] = {};
    for (int i = 0; i < 3; ++i) {
        ButtonParts b = BarButton(w, &bar, row[i].name, At({0.5f, 0}, {-300.f + 300.f * static_cast<float>(i), 130}, {250, 200}),
                                  row[i].icon, row[i].label);
        b.manager->targetScene = row[i].target;
        made[i] = b.root;
    }
    main.levelButton = made[0];
    main.stickButton = made[1];
    main.thirdHomeButton = made[2];
}

Object& BuildResult(World& w, Object& canvas, MainController& main) {
    Object& panel = Panel(w, canvas, "Result");
    Object& box = Box(w, panel, 300, 250);
    main.resultHeader = &MakeLabel(w, &box, "Header", Row(0.96f, {900, 70}), "^result", 46, kInkDim);
    Object& levelGroup = Node(w, &box, "LevelResult", Row(0.78f, {980, 200}));
    Text& title = MakeLabel(w, &levelGroup, "Title", Fill(), "^game_over", 100);
    title.bold = true;
    title.object().Get<LocalizedText>()->letterStyle = LetterStyle::Upper;
    main.resultTitle = &title;
    main.levelResultGroup = &levelGroup;
    BuildEndlessGroup(w, box, main);

    ButtonParts play = PlayButton(w, &box, "ResultPlayButton", Row(0.36f, {580, 176}));
    main.playButtons.push_back(play.button);
    // Beside the play button: the attempt just played, again.
    ButtonParts watch = BarButton(w, &box, "ResultWatchButton", Row(0.36f, {196, 176}, -404), "Btn_Restore", "^watch");
    watch.manager->actionId = ToInt(MainAction::WatchReplay);
    main.watchButton = watch.root;
    const std::pair<const char*, MainAction> icons[] = {
        {"Btn_Home", MainAction::Home}, {"Btn_Share", MainAction::Share}, {"Btn_Leaderboard", MainAction::Leaderboards}};
    const char* names[] = {"ResultHome", "ResultShare", "ResultLeaderboard"};
    for (int i = 0; i < 3; ++i) {
        ButtonParts b = RoundIconButton(w, &box, names[i], Row(0.12f, {156, 156}, -210.f + 210.f * static_cast<float>(i)), icons[i].first);
        b.manager->actionId = ToInt(icons[i].second);
    }
    BuildResultBar(w, panel, main);
    return panel;
}

// ---- Panel 7: the start hint ---------------------------------------------------------------------

// Below the stick, which stands about the middle of the screen. The shortest screen is a wide
// window's 3:4 column, 1365 units high: both lines end well above its bottom edge there too.
Object& BuildStartHint(World& w, Object& canvas) {
    Object& panel = Panel(w, canvas, "StartHint");
    // The words lie over the ball, below the stick, so they sit on a dark plate with a shadow, and
    // their pulse never fades them below what reads on it.
    MakeRoundedImage(w, &panel, "Plate", At({0.5f, 0.5f}, {0, -523}, {900, 190}), Color::Hex(palette::kTextPlate), 60);
    Text& shadow = MakeLabel(w, &panel, "TapToStartShadow", At({0.5f, 0.5f}, {4, -498}, {960, 120}), "^tap_to_start", 76,
                             Color::Hex(palette::kTextOutline));
    shadow.bold = true;
    Text& tap = MakeLabel(w, &panel, "TapToStart", At({0.5f, 0.5f}, {0, -495}, {960, 120}), "^tap_to_start", 76);
    tap.bold = true;
    MakeLabel(w, &panel, "TapToTurn", At({0.5f, 0.5f}, {0, -580}, {960, 80}), "^tap_to_turn", 40, kInkDim);
    E().tweens.Fade(tap, kStartHintAlphaFloor, 0.8f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
    return panel;
}

void WireTwoPlayer(World& w, MainController& main, const std::vector<Ref<Object>>& panels) {
    Object& o = w.Create("TwoPlayer");
    o.Add<PeerTransport>();
    MatchSession& match = o.Add<MatchSession>();
    if (Object* lobby = panels[static_cast<size_t>(PanelObject::Lobby)].get()) {
        if (Object* port = lobby->FindChild("Card/PortField")) match.portField = port->Get<TextField>();
    }
    if (Object* room = panels[static_cast<size_t>(PanelObject::Room)].get()) {
        if (Object* id = room->FindChild("Card/RoomId")) match.roomIdText = id->Get<Text>();
        if (Object* members = room->FindChild("Card/MemberList")) match.memberListText = members->Get<Text>();
    }
    if (Object* join = panels[static_cast<size_t>(PanelObject::JoinRoom)].get()) {
        if (Object* name = join->FindChild("Card/NameField")) match.nameField = name->Get<TextField>();
        if (Object* room = join->FindChild("Card/RoomField/Text")) match.joinRoomIdText = room->Get<Text>();
    }
    if (Object* display = panels[static_cast<size_t>(PanelObject::Match)].get()) {
        match.lobbyPanel = display->FindChild("Lobby");
        match.waitingPanel = display->FindChild("Lobby/Waiting");
        if (Object* time = display->FindChild("Lobby/Waiting/Time")) match.searchTimeText = time->Get<Text>();
        match.duelPanel = display->FindChild("Opponent");
        match.roomStandingsPanel = display->FindChild("Standings");
        if (Object* score = display->FindChild("Opponent/Score")) match.opponentScoreText = score->Get<Text>();
        if (Object* status = display->FindChild("Opponent/Status")) match.opponentStatusText = status->Get<Text>();
        if (Object* text = display->FindChild("Standings/Text")) match.standingsText = text->Get<Text>();
        if (Object* result = display->FindChild("Result")) match.resultText = result->Get<Text>();
        if (Object* countdown = display->FindChild("Countdown")) {
            match.countdownText = countdown->Get<Text>();
            countdown->SetActive(false);
        }
        if (match.roomStandingsPanel) match.roomStandingsPanel->SetActive(false);
    }
    (void)main;
}

}  // namespace

void BuildMainSceneUi(World& w, MainController& main, PlayerController& play) {
    Object& canvas = MakeCanvas(w, "MainUi", kMainCanvasOrder);
    constexpr size_t kPanelCount = static_cast<size_t>(PanelObject::Match) + 1;
    std::vector<Ref<Object>> panels(kPanelCount);
    auto place = [&](PanelObject id, Object& panel) { panels[static_cast<size_t>(id)] = &panel; };
    // Created in drawing order: the in-game display lies under everything, the overlays on top.
    place(PanelObject::InGame, BuildHud(w, canvas, play));
    place(PanelObject::StartHint, BuildStartHint(w, canvas));
    place(PanelObject::Result, BuildResult(w, canvas, main));
    place(PanelObject::ContinueOffer, BuildContinueOffer(w, canvas, main));
    place(PanelObject::Home, BuildHome(w, canvas, main));
    place(PanelObject::CoinBar, BuildCoinBar(w, canvas, main));
    place(PanelObject::Match, mainscene::BuildMatchPanel(w, canvas, main));
    place(PanelObject::Lobby, mainscene::BuildLobbyPanel(w, canvas, main));
    place(PanelObject::JoinRoom, mainscene::BuildJoinPanel(w, canvas, main));
    place(PanelObject::Room, mainscene::BuildRoomPanel(w, canvas, main));
    place(PanelObject::Popup, mainscene::BuildPopupPanel(w, canvas, main));
    place(PanelObject::LanguageList, mainscene::BuildLanguagePanel(w, canvas, main));
    mainscene::BuildHintPanel(w, canvas, main, play);
    mainscene::BuildMessageBox(w, canvas, main);
    mainscene::BuildPauseCard(w, canvas, main);
    main.panels = panels;
    for (size_t id = 1; id < kPanelCount; ++id)   // all but the coin bar start hidden
        if (panels[id]) panels[id]->SetActive(false);
    main.coinFlyTemplate = E().resources.LoadPrefab(kCoinFlyPath);
    main.plusTextTemplate = E().resources.LoadPrefab(kPlusTextPath);
    main.languageButtonTemplate = E().resources.LoadPrefab(kLanguageRowPath);
    main.successColor = {0.45f, 1, 0.6f, 1};
    main.gameOverColor = kWarm;
    main.currentLanguageColor = kPrimary;
    main.disabledColor = {1, 1, 1, 0.3f};
    main.priceDisabledColor = {1, 1, 1, 0.3f};
    main.unavailableColor = {1, 1, 1, 0.3f};
    WireTwoPlayer(w, main, panels);
    // Escape: the overlays' closers (added with them) first; on the result it goes home.
    if (Object* home = panels[static_cast<size_t>(PanelObject::Result)]->FindChild("Box/ResultHome")) main.backButtons.emplace_back(home->Get<Button>());
    w.Create("MainSceneController").Add<MainSceneController>();
}

void BuildMainScene(World& w) {
    // The persistent objects come from the opening scene; these copies only serve a main scene
    // that was loaded first (they destroy themselves when the originals exist).
    AddPersistentObjects(w);

    Object& controllers = BuildPlayWorld(w);
    PlayerController* play = controllers.Get<PlayerController>();
    MainController* main = w.First<MainController>();
    if (!play || !main) return;
    if (play->sceneCamera) play->sceneCamera->object().Add<ScreenShot>();
    BuildMainSceneUi(w, *main, *play);
}

}  // namespace ts
