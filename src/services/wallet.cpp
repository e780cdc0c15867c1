// The coin balance and the unlocked-stick list.
#include "services/wallet.h"

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/store/key_value_store.h"
#include "services/persisted_keys.h"
#include "services/saturating.h"
#include "services/stick_list.h"

#include <fmt/format.h>

#include <algorithm>

namespace ts {

namespace {

// "COINS" as a balance: the store file can be written by hand, so a value outside the balance's
// range is read as its nearest end (the key itself stays until the next award or purchase).
int StoredCoins() {
    const int stored = Prefs().Get(keys::kCoins);
    const int coins = std::clamp(stored, 0, Wallet::kMaxCoins);
    if (coins != stored) Log::Warn("coins: stored balance {} is outside 0..{}, read as {}", stored, Wallet::kMaxCoins, coins);
    return coins;
}

}  // namespace

int Wallet::GetCoins() {
    int& cache = statics.value.coinCache;
    if (cache < 0) cache = StoredCoins();
    return cache;
}

void Wallet::ReadCoins() { statics.value.coinCache = StoredCoins(); }

void Wallet::AddCoins(int amount) {
    if (amount == 0) return;   // callers use 0 only to refresh a label
    int& cache = statics.value.coinCache;
    cache = std::clamp(SaturatingAdd(GetCoins(), amount), 0, kMaxCoins);
    Prefs().Set(keys::kCoins, cache);
    Prefs().Flush();
}

std::string Wallet::BalanceText(int coins) { return fmt::format("{:04d}", std::max(coins, 0)); }

std::string Wallet::UnlockedSticks() {
    return Prefs().Get(keys::kStickUnlocked);
}

bool Wallet::IsStickUnlocked(int stick) { return StickListHas(UnlockedSticks(), stick); }

void Wallet::UnlockStick(int stick) {
    if (IsStickUnlocked(stick)) return;
    std::string list = UnlockedSticks();
    AppendToStickList(list, fmt::format("{}", stick));
    Prefs().Set(keys::kStickUnlocked, list);
}

}  // namespace ts
