#pragma once
// The Lua script that changes the shared tables in Redis. One call runs a whole batch of
// requests as one atomic step, so two instances never pair the same searcher twice or hand out
// one room id twice. Keys are built from the prefix passed as the first argument; every key it
// writes carries an expiry. The quick-match tables are read and written a batch at a time (a
// Redis call costs far more than the script's own work); the rooms a request at a time.
#include <string_view>

namespace ts::table_scripts {

// ARGV: prefix, instance, maxSearchers, searchersPerAddress, silentMs, pairingMs, settleMs (the
// quick-match rule's numbers, quick_match_rule.h), maxRooms, roomsPerAddress, roomLifetimeMs,
// searchersPerPrefix, prefixBits, unjoinedRoomLifetimeMs, roomsKeptForNew (room_table.h),
// nowMs (empty: Redis's clock) (the batch's common values, kBatchHead of them), then each
// request as kind, count, then count arguments:
//   "s" search: seen, reported, address, acknowledged (0/1), seed
//   "c" create a room: seen, reported, address, then the candidate ids
//   "j" join a room: id
//   "k" keep a room: the owner's seen endpoint (its answer to our ask)
// Returns one answer per request, in order, each one text of words between single spaces (one
// bulk string converts far cheaper than an array; no word holds a space):
//   search  "full", "waiting", "searching" or "paired index seed ep0 ep1", followed when this
//           request made a pairing by " hostSeen guestSeen hostInstance guestInstance ep0 ep1 seed"
//   create  "created id" or "full"
//   join    "found ownerSeen ownerReported ownerInstance" or "none"; a join renews the room
//   keep    "kept" or "none" (the endpoint owns no live room)
// A request whose Redis call failed, or that met a searcher's record it cannot read, gets that
// error as its answer; the others still run. The searches' changes are written once at the end,
// and a failure there fails the whole call, so no answer stands on a change that was not kept.
// A malformed batch is refused whole before any request runs.
extern const std::string_view kBatch;
inline constexpr int kBatchHead = 15;

}  // namespace ts::table_scripts
