#pragma once
// The quick-match tables of one instance, in memory: the rule of quick_match_rule.h on the
// searchers this process has seen. Each paired searcher keeps its "004" text until the pairing
// expires so a lost reply can be asked for again.
#include "platform/net/endpoint.h"
#include "rooms/quick_match_rule.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ts {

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
        : limits_(limits), times_(quick_match_rule::TimesOf(limits)), random_(std::move(random)) {}

    // A "000" (acknowledged false) or "001A" (true) from seen, which reports its own endpoint as
    // reported, at now (seconds). A pair made now is put in made (the texts stay valid until the
    // next call).
    Answer Poll(const Endpoint& seen, const Endpoint& reported, bool acknowledged, double now,
                std::vector<NewPair>& made);

    size_t SearcherCount() const { return searchers_.size(); }
    size_t WaitingCount() const { return waiting_.size(); }

private:
    struct Searcher {
        Endpoint seen, reported;
        int64_t firstPoll = 0;       // milliseconds, as every time here
        int64_t expiry = 0;
        uint64_t order = 0;          // 0 until it settles; then its place in waiting_
        bool acknowledged = false;
        bool paired = false;
        std::string matchReply;
    };
    using Searchers = std::unordered_map<uint64_t, Searcher>;
    static uint64_t Key(const Endpoint& e) { return (uint64_t{e.address} << 16) | e.port; }

    void ForgetExpired(int64_t now);
    Searcher* Admit(const Endpoint& seen, const Endpoint& reported, int64_t now);
    void SetExpiry(Searcher& s, uint64_t key, int64_t expiry);
    void PairEarliest(int64_t now, std::vector<NewPair>& made);
    void Pair(Searcher& host, Searcher& guest, int64_t now, std::vector<NewPair>& made);
    void Remove(Searchers::iterator it);

    QuickMatchLimits limits_;
    quick_match_rule::Times times_;
    std::function<uint64_t()> random_;
    Searchers searchers_;
    std::set<std::pair<int64_t, uint64_t>> byExpiry_;   // (expiry, key) of every searcher
    std::map<uint64_t, uint64_t> waiting_;               // settled and unpaired: order -> key
    std::unordered_map<uint32_t, size_t> perAddress_;
    std::unordered_map<uint32_t, size_t> perPrefix_;
    uint32_t Prefix(const Endpoint& e) const { return quick_match_rule::PrefixOf(e.address, limits_.prefixBits); }
    uint64_t nextOrder_ = 1;
};

}  // namespace ts
