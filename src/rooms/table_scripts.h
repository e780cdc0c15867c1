#pragma once
// The Lua scripts that change the shared tables in Redis. Each runs as one atomic step, so two
// instances never pair the same searcher twice or hand out one room id twice. Keys are built
// from the prefix passed as the first argument; every key they write carries an expiry.
#include <string_view>

namespace ts::table_scripts {

// ARGV: prefix, seen, reported, address, acknowledged (0/1), instance, seed, maxSearchers,
// perAddress, silentMs, pairingMs. Returns {"full"}, {"waiting"}, {"searching"} or
// {"paired", index, seed, ep0, ep1}, followed when this call made a pairing by
// hostSeen, guestSeen, hostInstance, guestInstance, ep0, ep1, seed.
extern const std::string_view kSearch;

// ARGV: prefix, seen, reported, address, instance, maxRooms, perAddress, lifetimeMs, then the
// candidate ids. Returns {"created", id} or {"full"}.
extern const std::string_view kCreateRoom;

// ARGV: prefix, id, lifetimeMs. Returns {"found", ownerSeen, ownerReported, ownerInstance} or
// {"none"}; a join renews the room.
extern const std::string_view kJoinRoom;

}  // namespace ts::table_scripts
