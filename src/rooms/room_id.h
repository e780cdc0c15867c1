#pragma once
// Room ids: the instance, then three groups of four symbols, as in 1.K7MQ.3XPA.WN9H. The
// symbols leave out what reads or types like another (0 O, 1 I L), so an id read out over the
// phone or copied from a screenshot comes back right; a typed id is taken in either case.
// 31^12 ids (59.4 bits) per instance: with every live room of a full table counted as a hit, a
// guesser at the whole service's capped failed-join rate needs tens of thousands of years. The
// dots keep the form the phones check ("." after the first character, letters, digits and dots).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ts {

inline constexpr std::string_view kRoomIdSymbols = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr int kRoomIdGroups = 3;
inline constexpr int kRoomIdGroupLength = 4;

// The id of `instance` whose symbols are the base-31 digits of draw (one 64-bit draw holds all
// twelve: 31^12 < 2^64).
void AppendRoomId(std::string& out, int instance, uint64_t draw);
std::string MakeRoomId(int instance, uint64_t draw);
// A typed id in the form the service hands out, with its letters in upper case; nullopt for
// anything else.
std::optional<std::string> NormalizeRoomId(std::string_view typed);

}  // namespace ts
