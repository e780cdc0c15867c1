// The main scene's overlays: the pop-up, the language list, the two-player panels, the hint panel,
// the message box, and the templates the panels instantiate.
#include "content/main_scene.h"
#include "content/sprites.h"
#include "content/ui_content.h"
#include "gameplay/earned_coins_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/pause_card.h"
#include "gameplay/player_controller.h"
#include "menus/btn_manager.h"
#include "menus/vexa_panel_maker.h"

namespace ts {

using namespace ui;

namespace {

constexpr Color kOpaqueBack{0.05f, 0.06f, 0.10f, 1};
constexpr float kLanguageRow = 132;
constexpr int kLanguagesPerPage = 7;

// A full-screen shade that also keeps clicks from the panels beneath.
void Shade(World& w, Object& panel, Color color = kShade) { AddImage(Node(w, &panel, "Shade", Fill()), color, nullptr, true); }

Object& Card(World& w, Object& panel, Vec2 size, const char* titleKey) {
    Image& card = MakeRoundedImage(w, &panel, "Card", At({0.5f, 0.5f}, {0, 0}, size), kCard, 48);
    card.raycastTarget = true;
    // Kept clear of the closer in the corner: a long title shrinks rather than run under it.
    Text& title = MakeLabel(w, &card.object(), "Title", At({0.5f, 1}, {0, -80}, {size.x - 280, 100}), titleKey, 62);
    title.bold = true;
    return card.object();
}

ButtonParts WideButton(World& w, Object& parent, std::string name, float y, const char* icon, const char* label, Color fill = kSecondary) {
    ButtonStyle style;
    style.fill = fill;
    style.icon = icon ? icon : "";
    style.label = label;
    style.fontSize = 44;
    style.radius = 56;
    return MakeButton(w, &parent, std::move(name), At({0.5f, 1}, {0, y}, {700, 116}), style);
}

ButtonParts CloseButton(World& w, Object& card, std::string name, MainController& main) {
    ButtonStyle style;
    style.icon = "Btn_Close";
    style.radius = 50;
    ButtonParts b = MakeButton(w, &card, std::move(name), At({1, 1}, {-70, -70}, {100, 100}), style);
    main.backButtons.emplace_back(b.button);
    return b;
}

TextField& Field(World& w, Object& parent, std::string name, float y, size_t maxLength) {
    Image& back = MakeRoundedImage(w, &parent, std::move(name), At({0.5f, 1}, {0, y}, {700, 110}), {1, 1, 1, 0.12f}, 30);
    back.raycastTarget = true;
    TextField& field = back.object().Add<TextField>();
    field.maxLength = maxLength;
    field.label = &MakeLabel(w, &back.object(), "Text", Fill({30, 0}, {30, 0}), "", 46, kInk, TextAlign::MiddleLeft);
    return field;
}

Object& BuildCoinFly(World& w) {
    Object& root = Node(w, nullptr, "CoinFly", At({1, 1}, {-186, -170}, {300, 100}));
    auto& earned = root.Add<EarnedCoinsManager>();
    Image& mover = MakeRoundedImage(w, &root, "Mover", At({0.5f, 0.5f}, {0, 0}, {300, 100}), kSecondary, 50);
    MakeImage(w, &mover.object(), "Coin", At({0, 0.5f}, {56, 0}, {78, 78}), kInk, Icon("Coin"));
    Text& amount = MakeLabel(w, &mover.object(), "Amount", Fill({110, 0}, {24, 0}), "+0", 56, kGold, TextAlign::MiddleLeft);
    amount.bold = true;
    earned.movingPart = &mover.object();
    earned.amountLabel = &amount;
    earned.exitDirection = EarnedCoinsManager::kUp;
    return root;
}

Object& BuildPlusText(World& w) {
    Object& root = Node(w, nullptr, "PlusText", At({1, 1}, {-186, -170}, {300, 100}));
    Text& t = root.Add<Text>();
    t.SetText("+0");
    t.fontSize = 60;
    t.color = kGold;
    t.bold = true;
    return root;
}

Object& BuildLanguageRow(World& w) {
    ButtonStyle style;
    style.radius = 52;
    style.label = "";
    ButtonParts b = MakeButton(w, nullptr, "LanguageRow", {{0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {0, 0}, {740, kLanguageRow - 22}}, style);
    b.button->disabledColor = Color::White();   // the current language's row is disabled to show it chosen, not dimmed
    Text& label = MakeLabel(w, b.root, "Text", Fill({30, 0}, {30, 0}), "", 48);
    label.bold = true;
    return *b.root;
}

Object& BuildLanguagePage(World& w) { return Node(w, nullptr, "Page", {{0, 0}, {0, 0}, {0.5f, 0}, {0, 0}, {1024, 1000}}); }

}  // namespace

void RegisterMainSceneTemplates(Engine& engine) {
    Resources& r = engine.resources;
    r.AddPrefab(kCoinFlyPath, Prefab{BuildCoinFly});
    r.AddPrefab(kPlusTextPath, Prefab{BuildPlusText});
    r.AddPrefab(kLanguageRowPath, Prefab{BuildLanguageRow});
    r.AddPrefab(kLanguagePagePath, Prefab{BuildLanguagePage});
}

namespace mainscene {

Object& BuildPopupPanel(World& w, Object& canvas, MainController& main) {
    Object& panel = Node(w, &canvas, "Popup", Fill());
    Shade(w, panel);
    // Nine rows a step of 124 apart: the card fits the 3:4 column of a landscape window.
    auto row = [](int i) { return -214.f - 124.f * static_cast<float>(i); };
    Object& card = Card(w, panel, {820, 1316}, "^settings");
    ButtonParts sound = WideButton(w, card, "SoundButton", row(0), "Btn_SoundOn", "^sound");
    sound.manager->actionId = ToInt(MainAction::SoundSetting);
    sound.manager->soundMode = BtnManager::kSilent;   // the action plays the click unless all sound went off
    WideButton(w, card, "LanguageButton", row(1), "Btn_Language", "^language").manager->panelToOpen = ToInt(PanelFlow::LanguageList);
    WideButton(w, card, "LeaderboardButton", row(2), "Btn_Leaderboard", "^leaderboards").manager->actionId = ToInt(MainAction::Leaderboards);
    WideButton(w, card, "ShareButton", row(3), "Btn_Share", "^share").manager->actionId = ToInt(MainAction::Share);
    WideButton(w, card, "RateButton", row(4), "Btn_Star", "^rate_us").manager->actionId = ToInt(MainAction::StoreLink);
    WideButton(w, card, "CreditsButton", row(5), "Btn_Info", "^credits_title").manager->targetScene = ToInt(TargetScene::Intro);
    WideButton(w, card, "ReducedMotionButton", row(6), "Btn_ToggleOff", "^reduced_motion").manager->actionId = ToInt(MainAction::ReducedMotion);
    WideButton(w, card, "HighContrastButton", row(7), "Btn_ToggleOff", "^high_contrast").manager->actionId = ToInt(MainAction::HighContrast);
    WideButton(w, card, "QuickRetryButton", row(8), "Btn_ToggleOff", "^quick_retry").manager->actionId = ToInt(MainAction::QuickRetry);
    CloseButton(w, card, "PopupClose", main).manager->panelToOpen = ToInt(PanelFlow::BackRule);
    return panel;
}

// Rows scroll under the header and footer, which are drawn after them and hide what spills over.
Object& BuildLanguagePanel(World& w, Object& canvas, MainController& main) {
    Object& panel = Node(w, &canvas, "LanguageList", Fill());
    Shade(w, panel, kOpaqueBack);
    Object& root = Node(w, &panel, "ListRoot", Fill({0, 250}, {0, 230}));
    Object& content = Node(w, &root, "Content", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1024, 0}});
    auto& list = root.Add<VexaPanelMaker>();
    list.panelRoot = &root;
    list.content = &content;
    list.pageTemplate = E().resources.LoadPrefab(kLanguagePagePath);
    list.itemsPerPage = kLanguagesPerPage;
    list.pageWidth = 1024;
    list.direction = -1;
    main.languageList = &list;
    main.languageRowHeight = kLanguageRow;

    Object& header = Node(w, &panel, "Header", Band(1, -115, 230));
    AddImage(header, kOpaqueBack, nullptr, true);
    MakeLabel(w, &header, "Title", Fill(), "^language", 64).bold = true;
    Object& footer = Node(w, &panel, "Footer", Band(0, 125, 250));
    AddImage(footer, kOpaqueBack, nullptr, true);
    ButtonStyle done;
    done.fill = kPrimary;
    done.icon = "Btn_Done";
    done.label = "^ok";
    done.radius = 58;
    ButtonParts close = MakeButton(w, &footer, "LanguageClose", At({0.5f, 0.5f}, {0, 0}, {440, 116}), done);
    close.manager->actionId = ToInt(MainAction::LanguageBack);
    main.backButtons.emplace_back(close.button);
    return panel;
}

Object& BuildLobbyPanel(World& w, Object& canvas, MainController& main) {
    Object& panel = Node(w, &canvas, "TwoPlayerLobby", Fill());
    Shade(w, panel);
    Object& card = Card(w, panel, {820, 700}, "^two_players");
    WideButton(w, card, "QuickMatch", -240, "Btn_Play", "^quick_match", kPrimary).manager->actionId = ToInt(MainAction::QuickMatch);
    // Rooms are made and joined on the next panel, which enters two-player play first.
    WideButton(w, card, "JoinRoom", -376, "Btn_Link", "^room").manager->actionId = ToInt(MainAction::OpenJoinRoom);
    MakeLabel(w, &card, "PortCaption", At({0.5f, 1}, {0, -470}, {700, 60}), "^port", 38, kInkDim, TextAlign::MiddleLeft);
    Field(w, card, "PortField", -555, 5).digitsOnly = true;
    CloseButton(w, card, "LobbyBack", main).manager->panelToOpen = ToInt(PanelFlow::Home);
    return panel;
}

Object& BuildJoinPanel(World& w, Object& canvas, MainController& main) {
    Object& panel = Node(w, &canvas, "JoinRoomPanel", Fill());
    Shade(w, panel);
    Object& card = Card(w, panel, {820, 960}, "^join_room");
    MakeLabel(w, &card, "NameCaption", At({0.5f, 1}, {0, -200}, {700, 60}), "^your_name", 38, kInkDim, TextAlign::MiddleLeft);
    Field(w, card, "NameField", -280, 16);
    MakeLabel(w, &card, "RoomCaption", At({0.5f, 1}, {0, -400}, {700, 60}), "^room_id_label", 38, kInkDim, TextAlign::MiddleLeft);
    Field(w, card, "RoomField", -480, 20);
    WideButton(w, card, "JoinButton", -680, "Btn_Link", "^join_room", kPrimary).manager->actionId = ToInt(MainAction::JoinRoom);
    WideButton(w, card, "CreateRoom", -816, "Btn_Plus", "^create_room").manager->actionId = ToInt(MainAction::CreateRoom);
    CloseButton(w, card, "JoinBack", main).manager->actionId = ToInt(MainAction::JoinBack);
    return panel;
}

Object& BuildRoomPanel(World& w, Object& canvas, MainController& main) {
    Object& panel = Node(w, &canvas, "RoomPanel", Fill());
    Shade(w, panel);
    Object& card = Card(w, panel, {820, 1000}, "^room");
    MakeLabel(w, &card, "RoomCaption", At({0.5f, 1}, {0, -190}, {700, 60}), "^room_id_label", 38, kInkDim);
    // Large enough to read out to a friend across the room.
    MakeLabel(w, &card, "RoomId", At({0.5f, 1}, {-60, -265}, {580, 110}), "-", 84, kGold).bold = true;
    ButtonStyle copy;
    copy.icon = "Btn_Link";
    copy.radius = 45;
    MakeButton(w, &card, "CopyRoomId", At({0.5f, 1}, {300, -265}, {90, 90}), copy).manager->actionId = ToInt(MainAction::CopyRoomId);
    MakeLabel(w, &card, "PlayersCaption", At({0.5f, 1}, {0, -350}, {700, 60}), "^players", 38, kInkDim);
    // The members on a well of their own, so an empty room still shows where they will be.
    MakeRoundedImage(w, &card, "MemberWell", At({0.5f, 1}, {0, -530}, {700, 290}), {1, 1, 1, 0.06f}, 30);
    MakeLabel(w, &card, "MemberList", At({0.5f, 1}, {0, -530}, {660, 260}), "", 40);
    WideButton(w, card, "ShareRoom", -730, "Btn_Share", "^share").manager->actionId = ToInt(MainAction::ShareRoom);
    WideButton(w, card, "StartRoom", -866, "Btn_Play", "^start", kPrimary).manager->actionId = ToInt(MainAction::StartRoomMatch);
    CloseButton(w, card, "LeaveRoom", main).manager->actionId = ToInt(MainAction::LeaveMatch);
    return panel;
}

Object& BuildMatchPanel(World& w, Object& canvas, MainController& main) {
    Object& panel = Node(w, &canvas, "MatchDisplay", Fill());
    Image& bar = MakeRoundedImage(w, &panel, "Opponent", At({0.5f, 1}, {0, -360}, {520, 100}), kSecondary, 50);
    MakeLabel(w, &bar.object(), "Caption", Fill({30, 0}, {150, 0}), "^opponent", 40, kInkDim, TextAlign::MiddleLeft);
    MakeLabel(w, &bar.object(), "Score", Fill({370, 0}, {30, 0}), "0", 56, kInk, TextAlign::MiddleRight).bold = true;
    MakeLabel(w, &bar.object(), "Status", At({0.5f, 0}, {0, -30}, {520, 50}), "", 32, kWarm);
    Object& standings = Node(w, &panel, "Standings", At({0, 1}, {250, -420}, {440, 360}));
    MakeLabel(w, &standings, "Text", Fill(), "", 40, kInk, TextAlign::UpperLeft);
    // The lobby lies over the level that builds behind it until the match starts: below the
    // stick, where "tap to start" stands in solo play, on the same plate.
    Object& lobby = Node(w, &panel, "Lobby", At({0.5f, 0.5f}, {0, -563}, {900, 150}));
    Object& waiting = Node(w, &lobby, "Waiting", Fill());
    MakeRoundedImage(w, &waiting, "Plate", Fill(), Color::Hex(palette::kTextPlate), 60);
    MakeLabel(w, &waiting, "Text", Fill({20, 62}, {20, 8}), "^searching", 48, kInk);
    MakeLabel(w, &waiting, "Time", Fill({20, 8}, {20, 92}), "", 40, kInkDim);   // how long the search has run
    MakeLabel(w, &panel, "Countdown", At({0.5f, 0.5f}, {0, 0}, {400, 300}), "", 220, kGold).bold = true;
    // Once the result panel is up the outcome takes the row of its record line, under the record
    // cards and clear of the play button (the panel's rows are shares of its box, which keeps 250
    // from the bottom and 300 from the top): a two-player result shows no record line.
    MakeLabel(w, &panel, "Result", At({0.5f, 0.72f}, {0, -261}, {900, 120}), "", 80).bold = true;
    ButtonStyle leave;
    leave.icon = "Btn_Close";
    leave.radius = 50;
    ButtonParts b = MakeButton(w, &panel, "LeaveMatch", At({1, 1}, {-96, -230}, {100, 100}), leave);
    b.manager->actionId = ToInt(MainAction::LeaveMatch);
    main.backButtons.emplace_back(b.button);
    return panel;
}

Object& BuildHintPanel(World& w, Object& canvas, MainController& main, PlayerController& play) {
    Object& panel = Node(w, &canvas, "HintPanel", Fill());
    Shade(w, panel);
    Object& card = Card(w, panel, {820, 780}, "^hints");
    play.hintCountLabel = &MakeLabel(w, &card, "HintCount", At({0.5f, 1}, {0, -230}, {600, 120}), "0", 96, kGold);
    MakeLabel(w, &card, "HintHelp", At({0.5f, 1}, {0, -340}, {700, 90}), "^hint_help", 36, kInkDim);
    ButtonParts buy = WideButton(w, card, "BuyHints", -490, "Coin", "^buy_hints");
    buy.manager->actionId = ToInt(MainAction::BuyHints);
    play.buyHintsImage = buy.icon;
    play.hintPriceLabel = &MakeLabel(w, buy.root, "Price", At({1, 0.5f}, {-80, 0}, {140, 80}), "C-10", 38, kGold);
    if (RectTransform* words = buy.label->object().rect()) {   // the price keeps its corner
        const Place room = Fill({116, 0}, {160, 0});
        words->anchoredPosition = room.position;
        words->sizeDelta = room.size;
    }
    ButtonParts video = WideButton(w, card, "HintVideo", -640, "Btn_WatchAd0", "^hint_for_video");
    video.manager->actionId = ToInt(MainAction::VideoHints);
    play.videoHintsImage = video.icon;
    CloseButton(w, card, "HintClose", main).manager->actionId = ToInt(MainAction::Hint);
    play.hintPanel = &panel;
    return panel;
}

Object& BuildMessageBox(World& w, Object& canvas, MainController& main) {
    Object& box = Node(w, &canvas, "MessageBox", Fill());
    Shade(w, box);
    // The rules message part: its child "Text" has its "@" filled in when shown.
    Object& rules = Card(w, box, {860, 860}, "^two_players");
    rules.name = "Rules";
    MakeLabel(w, &rules, "Text", Fill({70, 220}, {70, 190}), "^two_player_rules", 44);
    WideButton(w, rules, "RulesOk", -730, "Btn_Done", "^ok", kPrimary).manager->actionId = ToInt(MainAction::RulesOk);
    CloseButton(w, rules, "RulesClose", main).manager->actionId = ToInt(MainAction::RulesClose);
    main.messageBox = &box;
    main.messageParts = {Ref<Object>(&rules)};
    box.SetActive(false);
    return box;
}

// Always active, so its component sees the focus go; the card and the countdown are its children.
Object& BuildPauseCard(World& w, Object& canvas, MainController& main) {
    Object& root = Node(w, &canvas, "Pause", Fill());
    auto& pause = root.Add<PauseCard>();
    Object& panel = Node(w, &root, "PausePanel", Fill());
    Shade(w, panel);
    Object& card = Card(w, panel, {820, 500}, "^paused");
    WideButton(w, card, "PauseResume", -230, "Btn_Play", "^resume", kPrimary).manager->actionId = ToInt(MainAction::PauseResume);
    WideButton(w, card, "PauseHome", -366, "Btn_Home", "^home").manager->actionId = ToInt(MainAction::PauseHome);
    // Lighter than the card's shade: the player sees where the ball stands before it moves.
    Object& countdown = Node(w, &root, "PauseCountdown", Fill());
    Shade(w, countdown, {kShade.r, kShade.g, kShade.b, kShade.a * 0.5f});
    Text& count = MakeLabel(w, &countdown, "Count", At({0.5f, 0.5f}, {0, 0}, {400, 300}), "3", 220, kGold);
    count.bold = true;
    pause.main = &main;
    pause.card = &panel;
    pause.countdown = &countdown;
    pause.countdownLabel = &count;
    main.pauseCard = &pause;
    panel.SetActive(false);
    countdown.SetActive(false);
    return root;
}

}  // namespace mainscene
}  // namespace ts
