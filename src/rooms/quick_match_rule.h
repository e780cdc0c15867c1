#pragma once
// The quick-match rule, the one both tables follow: the in-memory queue (quick_match.*) and the
// Redis script (table_scripts.cpp), which gets every number below as an argument of its call.
// tests/rooms/quick_match_parity_test.cpp runs the same timed requests against both and
// compares every reply.
//
//  1. A search ("000" or "001A") from an endpoint without a record makes one, unless the live
//     records reach maxSearchers overall, perAddress from its public address or perPrefix from
//     the address's network (its first prefixBits bits: one provider's block, which many
//     endpoints of one flooder share): then "-98".
//  2. A record lives until its expiry: silentDrop after the searcher's last poll while it
//     waits, pairingLifetime after its pairing once paired. At its expiry (not a millisecond
//     later) it is gone: it holds no place under the bounds, is never paired, and the
//     endpoint's next search starts a new record. (Redis forgets at most 1,024 a batch, so
//     past that many at once the bounds may count a few gone ones a little longer.)
//  3. A searcher settles at its first poll at least `settle` after the poll that made its
//     record, once it has acknowledged ("001A", the answer to our "001": it shows it reads
//     what we send), and only then joins the queue. A phone polls every 2 s; a source flooding
//     replayed requests has broken its rate by then and stays silenced past silentDrop, and a
//     flooder that only polls never settles, so neither takes a phone's match.
//  4. The queue is in the order searchers settled. Each search that is not already paired
//     pairs the two earliest searchers still waiting, if there are two; the earlier settled is
//     the host (index 0). Behind one public address both are listed by the endpoints they
//     reported, else as the service sees them.
//  5. A paired searcher is answered its own "004" text, unchanged, until the pairing expires;
//     a waiting one "002" once it has sent "001A", "001" before that.
//
// Times are whole milliseconds on the tables' clock (Redis's clock for the shared tables), so
// both sides compare the same integers.
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ts {

struct QuickMatchLimits {
    size_t maxSearchers = 4096;
    size_t perAddress = 16;          // phones behind one public address
    size_t perPrefix = 64;           // searchers from one network (carrier address translation: raise it)
    int prefixBits = 24;             // the network of an address: its first bits (IPv4)
    double silentDrop = 6;           // seconds a waiting searcher lives after its last poll
    double pairingLifetime = 10;     // seconds a paired searcher can still ask for its "004"
    double settle = 1;               // seconds from the first poll until one can settle
};

namespace quick_match_rule {

inline int64_t Millis(double seconds) { return std::llround(seconds * 1000); }

struct Times {
    int64_t silent = 0, pairing = 0, settle = 0;
};
inline Times TimesOf(const QuickMatchLimits& l) {
    return {Millis(l.silentDrop), Millis(l.pairingLifetime), Millis(l.settle)};
}

inline bool Expired(int64_t expiry, int64_t now) { return expiry <= now; }
inline bool Settles(bool acknowledged, int64_t firstPoll, int64_t now, const Times& t) {
    return acknowledged && now - firstPoll >= t.settle;
}
inline uint32_t PrefixOf(uint32_t address, int bits) {
    return bits <= 0 ? 0 : bits >= 32 ? address : address >> (32 - bits);
}

}  // namespace quick_match_rule
}  // namespace ts
