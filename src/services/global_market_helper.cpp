/*
 * Picks one leaderboard backend at start and routes the static calls to it. servicesKind is the
 * switch: Services() answers for kinds 1 and 2, LocalBoard() for kind 0, so at most one of them is
 * non-null and callers try them in that order. Start must run before scores are reported, since it
 * sets the kind, creates the backend and begins the sign-in. The state is static and shared by all
 * instances, but only the one held in Instance sets it up.
 */
#include "services/global_market_helper.h"

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/localization_service.h"

#include <fmt/format.h>

namespace ts {

namespace {

// Sizes both name tables and the loop in ShowLocalBoards. Raising it without extending the tables
// leaves null names.
constexpr int kBoardCount = 3;   // 0 best score, 1 level completed, 2 levels completed in all

std::string GeneratedId(int board) { return fmt::format("{}l.{}", GlobalGameHelper::serviceIdPrefix, board); }

}  // namespace

void GlobalMarketHelper::Awake() {
    if (!Instance) Instance = Ref<GlobalMarketHelper>(this);
}

void GlobalMarketHelper::Start() {
    // A second component never becomes Instance, so it must not connect again.
    if (Instance.get() != this) return;
    Engine& engine = Engine::Get();
    if (engine.DeveloperMode()) {
        servicesKind = 0;   // game services stay off while developing
        return;
    }
    if (engine.device().IsAndroid()) {
        Connect(1);
    } else if (GlobalHelper::IsApplePlatform()) {
        Connect(2);
    } else if (localBoardEnabled && !localBoard_) {
        localBoard_ = std::make_unique<LocalLeaderboards>(engine.files(), engine.DataDirectory());
        localBoard_->onShow = ShowLocalBoards;
    }
}

void GlobalMarketHelper::Connect(int kind) {
    // Set before SignIn, which reaches the wrapper through Services() and would get null under
    // kind 0.
    servicesKind = kind;
    if (!services_ && makePlatformServices) services_ = makePlatformServices();
    SignIn();
}

void GlobalMarketHelper::SignIn() {
    GameServices* services = Services();
    if (!services) return;
    if (servicesKind == 1 && !services->ServicesAvailable()) return;
    if (services->IsAuthenticated()) {
        signedIn = true;
        return;
    }
    // The answer may come later; the callback captures nothing, so it does not depend on this
    // component still existing.
    services->Authenticate([](bool success) {
        if (success) signedIn = true;   // a refusal leaves it false; there is no retry
    });
}

GameServices* GlobalMarketHelper::Services() {
    return servicesKind == 1 || servicesKind == 2 ? services_.get() : nullptr;
}

LocalLeaderboards* GlobalMarketHelper::LocalBoard() { return servicesKind == 0 ? localBoard_.get() : nullptr; }

bool GlobalMarketHelper::SignedIn() { return Services() && signedIn; }

// SignedIn() also checks that the wrapper exists, which makes the dereference valid.
std::string GlobalMarketHelper::UserName() { return SignedIn() ? Services()->UserName() : std::string(); }

void GlobalMarketHelper::ReportScore(int board, int value) {
    if (GameServices* services = Services()) {
        // A score that arrives before sign-in is dropped, not queued, and does not go to the local
        // board either.
        if (signedIn) services->ReportScore(LeaderboardId(board), static_cast<int64_t>(value));
    } else if (LocalLeaderboards* local = LocalBoard()) {
        local->ReportScore(LeaderboardId(board), static_cast<int64_t>(value));
    }
}

void GlobalMarketHelper::ShowLeaderboards() {
    if (GameServices* services = Services()) services->ShowLeaderboards();
    else if (LocalLeaderboards* local = LocalBoard()) local->ShowLeaderboards();
}

// A board number outside the configured list falls back to the generated id: with prefix "x."
// board 2 becomes "x.l.2".
std::string GlobalMarketHelper::LeaderboardId(int board) {
    if (servicesKind == 1 && Instance && board >= 0 && board < static_cast<int>(Instance->leaderboardIds.size()))
        return Instance->leaderboardIds[static_cast<size_t>(board)];
    return GeneratedId(board);
}

std::string GlobalMarketHelper::GetCloudValue(const std::string& key) {
    if (servicesKind == 2 && services_) return services_->GetCloudValue(key);
    return {};
}

void GlobalMarketHelper::SetCloudValue(const std::string& key, const std::string& value) {
    if (servicesKind == 2 && services_) services_->SetCloudValue(key, value);
}

void GlobalMarketHelper::ShowLocalBoards() {
    LocalLeaderboards* local = LocalBoard();
    if (!local) return;
    static constexpr const char* kNames[kBoardCount] = {"^best", "^level", "^levels"};
    static constexpr const char* kFallbacks[kBoardCount] = {"Best", "Level", "Levels"};
    std::string text;
    for (int board = 0; board < kBoardCount; ++board) {
        const auto best = local->Best(LeaderboardId(board));
        // One line per board, with the line break put before every board but the first. A board
        // without a value shows "-", as in "Best: 12" followed by "Level: -".
        text += fmt::format("{}{}: {}", board ? "\n" : "", LocalizationService::TextOr(kNames[board], kFallbacks[board]),
                            best ? fmt::format("{}", *best) : std::string("-"));
    }
    GlobalHelper::ShowMessageBox(text, LocalizationService::TextOr("^leaderboards", "Leaderboards"), std::nullopt, 0);
}

}  // namespace ts
