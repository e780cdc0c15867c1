#include "rooms/quick_match.h"

#include "twoplayer/wire/service_reply.h"

namespace ts {
namespace {

constexpr uint64_t kSeedRange = 987654321;   // the game's own seeds are drawn below this too

}  // namespace

QuickMatch::Searcher* QuickMatch::Admit(const Endpoint& seen, const Endpoint& reported, double now) {
    if (searchers_.size() >= limits_.maxSearchers || perAddress_[seen.address] >= limits_.perAddress) {
        if (perAddress_[seen.address] == 0) perAddress_.erase(seen.address);
        return nullptr;
    }
    Searcher s;
    s.seen = seen;
    s.reported = reported;
    s.order = nextOrder_++;
    s.firstPoll = s.lastPoll = now;
    ++perAddress_[seen.address];
    return &searchers_.emplace(Key(seen), std::move(s)).first->second;
}

QuickMatch::Answer QuickMatch::Poll(const Endpoint& seen, const Endpoint& reported, bool acknowledged, double now,
                                    std::vector<NewPair>& made) {
    auto it = searchers_.find(Key(seen));
    // Gone at its time, not at the next sweep: a phone that searches again after its pairing
    // ended is a new searcher, as it is with the shared tables.
    if (it != searchers_.end() && Gone(it->second, now)) {
        Remove(it);
        it = searchers_.end();
    }
    Searcher* s = it == searchers_.end() ? Admit(seen, reported, now) : &it->second;
    if (!s) return {Step::Full};
    s->lastPoll = now;
    s->acknowledged = s->acknowledged || acknowledged;
    if (!s->paired) s->reported = reported;   // the phone may have changed port; it is not yet in a list
    if (!s->paired && !s->settled && now - s->firstPoll >= limits_.settle) {
        s->settled = true;
        waiting_.emplace(s->order, Key(seen));   // by arrival: first come, first served
    }
    if (!s->paired) PairEarliest(now, made);
    if (s->paired) return {Step::Paired, &s->matchReply};
    return {s->acknowledged ? Step::Searching : Step::Queued};
}

void QuickMatch::PairEarliest(double now, std::vector<NewPair>& made) {
    while (waiting_.size() >= 2) {
        // A searcher that stopped polling is gone even if the sweep has not run yet.
        const auto front = searchers_.find(waiting_.begin()->second);
        if (now - front->second.lastPoll >= limits_.silentDrop) {
            Remove(front);
            continue;
        }
        const auto second = searchers_.find(std::next(waiting_.begin())->second);
        if (now - second->second.lastPoll >= limits_.silentDrop) {
            Remove(second);
            continue;
        }
        Searcher& host = front->second;
        Searcher& guest = second->second;
        waiting_.erase(waiting_.begin());
        waiting_.erase(waiting_.begin());
        // Behind one public address the seen endpoints are the router's; the phones reach each
        // other on the local endpoints they reported.
        const bool sameAddress = host.seen.address == guest.seen.address;
        MatchFound match;
        match.seed = std::to_string(random_() % kSeedRange);
        match.peers = sameAddress ? std::vector<Endpoint>{host.reported, guest.reported}
                                  : std::vector<Endpoint>{host.seen, guest.seen};
        match.myIndex = 0;
        host.matchReply = BuildMatchFound(reply_code::kMatchFoundDirect, match);
        match.myIndex = 1;
        guest.matchReply = BuildMatchFound(reply_code::kMatchFoundDirect, match);
        for (Searcher* s : {&host, &guest}) s->paired = true, s->pairedAt = now;
        made.push_back({host.seen, guest.seen, &host.matchReply, &guest.matchReply, match.seed});
    }
}

bool QuickMatch::Gone(const Searcher& s, double now) const {
    return s.paired ? now - s.pairedAt >= limits_.pairingLifetime : now - s.lastPoll >= limits_.silentDrop;
}

void QuickMatch::Remove(std::unordered_map<uint64_t, Searcher>::iterator it) {
    if (it->second.settled && !it->second.paired) waiting_.erase(it->second.order);
    const auto count = perAddress_.find(it->second.seen.address);
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
    searchers_.erase(it);
}

void QuickMatch::Sweep(double now) {
    for (auto it = searchers_.begin(); it != searchers_.end();) {
        auto next = std::next(it);
        if (Gone(it->second, now)) Remove(it);
        it = next;
    }
}

}  // namespace ts
