#pragma once
// Wallet: the coin balance and the unlocked-stick list as they are saved ("COINS",
// "StickUnlocked"). GlobalHelper offers these under its own names.
#include "services/static_state.h"

#include <limits>
#include <string>

namespace ts {

class Wallet {
public:
    // The most coins a balance holds: the top of int, where awards stop (the coin labels show it).
    static constexpr int kMaxCoins = std::numeric_limits<int>::max();

    struct Statics {
        int coinCache = -1;              // "COINS" as last read or written; below 0: not read yet
    };
    static inline StaticState<Statics> statics{"Wallet"};

    static int GetCoins();               // the cache, loaded from "COINS" when below 0
    static void ReadCoins();             // the cache from "COINS" again, clamped to 0 .. kMaxCoins
    static void AddCoins(int amount);    // 0: nothing written; else cache + amount within 0 .. kMaxCoins, stored and flushed
    // The balance as every coin counter of the game writes it, so that two screens read alike:
    // four digits at least ("0002"), never below 0.
    static std::string BalanceText(int coins);
    static std::string UnlockedSticks(); // "StickUnlocked", ",0," when missing
    static bool IsStickUnlocked(int stick);
    static void UnlockStick(int stick);  // appends "id," when not there yet; not flushed
};

}  // namespace ts
