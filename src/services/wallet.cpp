// The coin balance and the unlocked-stick list.
#include "services/wallet.h"

#include "platform/engine/engine.h"
#include "platform/store/key_value_store.h"
#include "services/persisted_keys.h"
#include "services/stick_list.h"

#include <fmt/format.h>

namespace ts {

int Wallet::GetCoins() {
    int& cache = statics.value.coinCache;
    if (cache < 0) cache = Get(Prefs(), keys::kCoins);
    return cache;
}

void Wallet::ReadCoins() { statics.value.coinCache = Get(Prefs(), keys::kCoins); }

void Wallet::AddCoins(int amount) {
    if (amount == 0) return;   // callers use 0 only to refresh a label
    int& cache = statics.value.coinCache;
    cache = GetCoins() + amount;
    Set(Prefs(), keys::kCoins, cache);
    Prefs().Flush();
}

std::string Wallet::UnlockedSticks() {
    return Get(Prefs(), keys::kStickUnlocked);
}

bool Wallet::IsStickUnlocked(int stick) { return StickListHas(UnlockedSticks(), stick); }

void Wallet::UnlockStick(int stick) {
    if (IsStickUnlocked(stick)) return;
    std::string list = UnlockedSticks();
    AppendToStickList(list, fmt::format("{}", stick));
    Set(Prefs(), keys::kStickUnlocked, list);
}

}  // namespace ts
