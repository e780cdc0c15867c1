#include "rooms/quick_match.h"

#include "twoplayer/wire/service_reply.h"

#include <iterator>

namespace ts {
namespace {

constexpr uint64_t kSeedRange = 987654321;   // the game's own seeds are drawn below this too

}  // namespace

QuickMatch::Answer QuickMatch::Poll(const Endpoint& seen, const Endpoint& reported, bool acknowledged, double nowSeconds,
                                    std::vector<NewPair>& made) {
    const int64_t now = quick_match_rule::Millis(nowSeconds);
    // Whoever's time has passed is gone before anything is looked at: from the bounds, from
    // the queue, and as this searcher's own record.
    ForgetExpired(now);
    const uint64_t key = Key(seen);
    const auto it = searchers_.find(key);
    if (it != searchers_.end() && it->second.paired) return {Step::Paired, &it->second.matchReply};
    Searcher* s = it == searchers_.end() ? Admit(seen, reported, now) : &it->second;
    if (!s) return {Step::Full};
    s->reported = reported;   // the phone may have changed port; it is not yet in a list
    s->acknowledged = s->acknowledged || acknowledged;
    SetExpiry(*s, key, now + times_.silent);
    if (s->order == 0 && quick_match_rule::Settles(s->acknowledged, s->firstPoll, now, times_)) {
        s->order = nextOrder_++;
        waiting_.emplace(s->order, key);
    }
    PairEarliest(now, made);
    if (s->paired) return {Step::Paired, &s->matchReply};
    return {s->acknowledged ? Step::Searching : Step::Queued};
}

QuickMatch::Searcher* QuickMatch::Admit(const Endpoint& seen, const Endpoint& reported, int64_t now) {
    if (searchers_.size() >= limits_.maxSearchers) return nullptr;
    // One lookup per count: a count made here and refused is taken back at once.
    const auto inAddress = perAddress_.try_emplace(seen.address, 0).first;
    const auto inPrefix = perPrefix_.try_emplace(Prefix(seen), 0).first;
    if (inAddress->second >= limits_.perAddress || inPrefix->second >= limits_.perPrefix) {
        if (inAddress->second == 0) perAddress_.erase(inAddress);
        if (inPrefix->second == 0) perPrefix_.erase(inPrefix);
        return nullptr;
    }
    ++inAddress->second;
    ++inPrefix->second;
    Searcher s;
    s.seen = seen;
    s.reported = reported;
    s.firstPoll = now;
    return &searchers_.emplace(Key(seen), std::move(s)).first->second;
}

// Moves the searcher's entry in byExpiry_ without allocating: every poll renews an expiry.
void QuickMatch::SetExpiry(Searcher& s, uint64_t key, int64_t expiry) {
    auto node = byExpiry_.extract({s.expiry, key});
    if (node) {
        node.value().first = expiry;
        byExpiry_.insert(std::move(node));
    } else {
        byExpiry_.emplace(expiry, key);
    }
    s.expiry = expiry;
}

void QuickMatch::PairEarliest(int64_t now, std::vector<NewPair>& made) {
    if (waiting_.size() < 2) return;
    Searcher& host = searchers_.at(waiting_.begin()->second);
    Searcher& guest = searchers_.at(std::next(waiting_.begin())->second);
    Pair(host, guest, now, made);
}

void QuickMatch::Pair(Searcher& host, Searcher& guest, int64_t now, std::vector<NewPair>& made) {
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
    for (Searcher* s : {&host, &guest}) {
        waiting_.erase(s->order);
        s->paired = true;
        SetExpiry(*s, Key(s->seen), now + times_.pairing);
    }
    made.push_back({host.seen, guest.seen, &host.matchReply, &guest.matchReply, match.seed});
}

// Oldest expiry first; the tables' bound keeps this short however long the service was idle.
void QuickMatch::ForgetExpired(int64_t now) {
    while (!byExpiry_.empty() && quick_match_rule::Expired(byExpiry_.begin()->first, now))
        Remove(searchers_.find(byExpiry_.begin()->second));
}

void QuickMatch::Remove(Searchers::iterator it) {
    const Searcher& s = it->second;
    byExpiry_.erase({s.expiry, it->first});
    if (s.order != 0 && !s.paired) waiting_.erase(s.order);
    const auto count = perAddress_.find(s.seen.address);
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
    const auto inPrefix = perPrefix_.find(Prefix(s.seen));
    if (inPrefix != perPrefix_.end() && --inPrefix->second == 0) perPrefix_.erase(inPrefix);
    searchers_.erase(it);
}

}  // namespace ts
