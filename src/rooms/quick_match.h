#pragma once
// The quick-match queue of the room service: searchers wait in arrival order, the two earliest
// are paired, and each keeps its "004" text until the pairing expires so a lost reply can be
// asked for again. Bounded overall and per source address.
#include "platform/net/endpoint.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace ts {

struct QuickMatchLimits {
    size_t maxSearchers = 4096;
    size_t perAddress = 16;          // phones behind one public address
    double silentDrop = 6;           // a waiting searcher that has not polled for this long is dropped
    double pairingLifetime = 10;     // seconds a paired searcher can still ask for its "004"
    // A searcher is paired only once it has polled again this long after its first request. A
    // phone polls every 2 s; a source flooding replayed requests has broken its rate by then and
    // stays silenced past silentDrop, so its one-off searchers never take a phone's match.
    double settle = 1;
};

class QuickMatch {
public:
    enum class Step { Queued, Searching, Paired, Full };
    struct Answer {
        Step step = Step::Queued;
        const std::string* matchReply = nullptr;   // Paired: this searcher's "004" text
    };
    struct NewPair {
        Endpoint host, guest;                        // as the service saw them
        const std::string* hostReply = nullptr;      // their "004" texts
        const std::string* guestReply = nullptr;
        std::string seed;
    };

    QuickMatch(const QuickMatchLimits& limits, std::function<uint64_t()> random)
        : limits_(limits), random_(std::move(random)) {}

    // A "000" (acknowledged false) or "001A" (true) from seen, which reports its own endpoint as
    // reported. Pairs the two earliest settled searchers when there are two; a pair made now is
    // put in made (the texts stay valid until the next call).
    Answer Poll(const Endpoint& seen, const Endpoint& reported, bool acknowledged, double now,
                std::vector<NewPair>& made);
    void Sweep(double now);          // drops silent searchers and expired pairings

    size_t SearcherCount() const { return searchers_.size(); }
    size_t WaitingCount() const { return waiting_.size(); }

private:
    struct Searcher {
        Endpoint seen, reported;
        uint64_t order = 0;          // arrival order; the key of waiting_ while it waits
        double firstPoll = 0;
        double lastPoll = 0;
        bool settled = false;        // polled again settle seconds after firstPoll; then in waiting_
        bool acknowledged = false;
        bool paired = false;
        double pairedAt = 0;
        std::string matchReply;
    };
    static uint64_t Key(const Endpoint& e) { return (uint64_t{e.address} << 16) | e.port; }

    Searcher* Admit(const Endpoint& seen, const Endpoint& reported, double now);
    void PairEarliest(double now, std::vector<NewPair>& made);
    bool Gone(const Searcher& s, double now) const;   // stopped polling, or its pairing ended
    void Remove(std::unordered_map<uint64_t, Searcher>::iterator it);

    QuickMatchLimits limits_;
    std::function<uint64_t()> random_;
    std::unordered_map<uint64_t, Searcher> searchers_;
    std::map<uint64_t, uint64_t> waiting_;               // settled and unpaired: order -> key, earliest first
    std::unordered_map<uint32_t, size_t> perAddress_;
    uint64_t nextOrder_ = 0;
};

}  // namespace ts
