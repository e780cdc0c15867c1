#pragma once
// The main scene's numbers by name: the panel flows `OpenPanel` runs, the panel objects it shows,
// the buttons' action ids, `gameState`, the cells' and the stick's states and the block roles.
// Every value keeps the number that button data, saved values and peers carry, so `ToInt` and a
// cast back map one to one.
#include <compare>
#include <type_traits>

namespace ts {

// What `OpenPanel` runs: a button's `panelToOpen`, and `MainController::currentPanel`.
enum class PanelFlow : int {
    Attempt = -1,           // currentPanel while an attempt is on the screen
    Home = 0,
    Result = 1,
    ContinueOffer = 2,
    Popup = 5,              // opening it leaves currentPanel as it was
    LanguageList = 6,       // likewise
    StartHint = 7,          // likewise
    TwoPlayerEntry = 8,     // the rules once, then the lobby
    JoinRoom = 9,
    Room = 10,
    Match = 11,
    BackRule = 100,         // a button's panelToOpen: leave the overlay instead of opening one
};

// The panel objects, by their index in `MainController::panels`.
enum class PanelObject : int {
    CoinBar = 0,
    Home = 1,
    InGame = 2,             // level label, remaining count, hint button
    ContinueOffer = 3,
    Result = 4,
    Popup = 5,
    LanguageList = 6,
    StartHint = 7,          // "tap to start"
    Lobby = 8,
    JoinRoom = 9,
    Room = 10,
    Match = 11,             // the two-player match display
};

// The main scene's button action ids (`BtnManager::actionId`).
enum class MainAction : int {
    Home = 1,
    Play = 2,
    SettingsPopup = 10,
    Leaderboards = 11,
    Share = 12,
    StoreLink = 13,
    SoundSetting = 15,
    ReducedMotion = 16,     // settings: camera shake and flash of a crash off or on
    HighContrast = 17,      // settings: the high-contrast, shape-coded play view
    QuickRetry = 18,        // settings: a short wait for the result, and its restart starts the run
    RefuseContinue = 20,
    VideoContinue = 21,
    CoinContinue = 22,
    RulesOk = 47,
    RulesClose = 48,
    Restart = 49,
    Hint = 50,
    BuyHints = 51,
    VideoHints = 52,
    PauseResume = 53,       // the pause card: count down, then play on
    PauseHome = 54,         // the pause card: leave the attempt for the home panel
    WatchReplay = 55,       // the result panel: the attempt played again
    Nothing = 80,
    JoinBack = 98,
    LeaveMatch = 99,
    QuickMatch = 100,
    OpenJoinRoom = 101,
    CreateRoom = 102,
    JoinRoom = 103,
    ShareRoom = 104,
    StartRoomMatch = 105,
    CopyRoomId = 106,       // the room id to the clipboard (desktop)
    LanguageBack = 599,
    FirstLanguage = 600,    // 600 + i chooses language i
    LastLanguage = 700,
};

// `MainController::gameState`. Above 0 an attempt is on the screen.
enum class GameState : int {
    Over = -1,              // attempt over or aborted
    Menu = 0,
    Running = 1,            // and, in two-player play, building
    Ready = 2,              // solo level built or building, the first tap starts
    Continued = 3,          // the next tap resumes
};

// `PlayerController::playPhase`: where the attempt's level is.
enum class PlayPhase : int {
    Building = -1,
    Built = 0,              // waiting for the tap that starts (or resumes) the run
    Running = 1,
};

// `BlockManager::cellState`. On the stick only Shielded matters; a negative state takes no contacts.
enum class CellState : int {
    CurrentState = -10,     // SetCellState: restart the timer of the state the cell is in
    NoContacts = -1,
    Cleared = 0,
    Dot = 1,
    Raising = 2,
    Wall = 10,
    Sinking = 12,
    Unshielded = Dot,       // the stick after its shield ran out
    Shielded = Raising,     // the stick
};

// `BlockManager::role`, written on each template.
enum class BlockRole : int {
    Stick = 1,
    Cell = 2,
    DotPart = 3,            // a cell's dot, the contact target
    WallPart = 20,          // a cell's wall, the contact target
    TrailStick = 1000,      // a stick that also carries a trail
};

template <class E>
    requires std::is_enum_v<E>
constexpr std::underlying_type_t<E> ToInt(E e) { return static_cast<std::underlying_type_t<E>>(e); }

constexpr bool InPlay(GameState s) { return ToInt(s) > 0; }
constexpr bool TakesContacts(CellState s) { return ToInt(s) >= 0; }
constexpr bool ShowsAPart(CellState s) { return ToInt(s) > ToInt(CellState::Cleared); }   // a dot or a wall
constexpr bool IsActionIn(int id, MainAction first, MainAction last) { return id >= ToInt(first) && id <= ToInt(last); }

// The states also compare with their plain numbers, for readers that hold them as ints (the
// autoplay bot, a peer's message).
constexpr bool operator==(GameState a, int b) { return ToInt(a) == b; }
constexpr auto operator<=>(GameState a, int b) { return ToInt(a) <=> b; }
constexpr bool operator==(CellState a, int b) { return ToInt(a) == b; }
constexpr auto operator<=>(CellState a, int b) { return ToInt(a) <=> b; }
constexpr bool operator==(PanelFlow a, int b) { return ToInt(a) == b; }
constexpr bool operator==(PlayPhase a, int b) { return ToInt(a) == b; }
constexpr auto operator<=>(PlayPhase a, int b) { return ToInt(a) <=> b; }

}  // namespace ts
