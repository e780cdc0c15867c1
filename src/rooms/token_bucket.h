#pragma once
// A rate with bursts: `burst` tokens at most, refilled at `perSecond`. Keep leaves the last
// tokens to others: a take succeeds only while more than `keep` remain.
#include <algorithm>

namespace ts {

struct TokenBucket {
    double tokens = 0;
    double last = 0;

    static TokenBucket Full(double burst, double now) { return {burst, now}; }
    void Refill(double now, double perSecond, double burst) {
        tokens = std::min(burst, tokens + std::max(0.0, now - last) * perSecond);
        last = std::max(last, now);
    }
    bool Take(double now, double perSecond, double burst, double keep = 0) {
        Refill(now, perSecond, burst);
        if (tokens < keep + 1) return false;
        tokens -= 1;
        return true;
    }
};

}  // namespace ts
