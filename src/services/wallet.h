#pragma once
// Wallet: the coin balance and the unlocked-stick list as they are saved ("COINS",
// "StickUnlocked"). GlobalHelper offers these under its own names.
#include "services/static_state.h"

#include <string>

namespace ts {

class Wallet {
public:
    struct Statics {
        int coinCache = -1;              // "COINS" as last read or written; below 0: not read yet
    };
    static inline StaticState<Statics> statics{"Wallet"};

    static int GetCoins();               // the cache, loaded from "COINS" when below 0
    static void ReadCoins();             // the cache from "COINS" again
    static void AddCoins(int amount);    // 0: nothing written; else cache + amount, stored and flushed
    static std::string UnlockedSticks(); // "StickUnlocked", ",0," when missing
    static bool IsStickUnlocked(int stick);
    static void UnlockStick(int stick);  // appends "id," when not there yet; not flushed
};

}  // namespace ts
