/*
 * Builds room ids from a number and checks typed ones against the same layout, without looking
 * them up.
 */
#include "rooms/room_id.h"

#include <fmt/format.h>

namespace ts {

void AppendRoomId(std::string& out, int instance, uint64_t draw) {
    fmt::format_to(std::back_inserter(out), "{}", instance);
    constexpr uint64_t kBase = kRoomIdSymbols.size();
    for (int g = 0; g < kRoomIdGroups; ++g) {
        out.push_back('.');
        for (int i = 0; i < kRoomIdGroupLength; ++i) {
            // Lowest digit first: draw 33 is 1 * 31 + 2, so the first group reads 4322.
            out.push_back(kRoomIdSymbols[draw % kBase]);
            draw /= kBase;
        }
    }
}

std::string MakeRoomId(int instance, uint64_t draw) {
    std::string id;
    AppendRoomId(id, instance, draw);
    return id;
}

std::optional<std::string> NormalizeRoomId(std::string_view typed) {
    const size_t dot = typed.find('.');
    constexpr size_t kGroupsLength = kRoomIdGroups * (kRoomIdGroupLength + 1);
    // kGroupsLength is 15, so a one-digit instance needs 16 characters in all. Without a dot, find
    // gives npos, which dot > 6 rejects.
    if (dot == 0 || dot > 6 || typed.size() != dot + kGroupsLength) return std::nullopt;
    std::string id(typed);
    for (size_t i = 0; i < dot; ++i)
        if (id[i] < '0' || id[i] > '9') return std::nullopt;
    for (size_t i = dot; i < id.size(); ++i) {
        char& c = id[i];
        // Offsets 0, 5 and 10 from the first dot must hold dots.
        if ((i - dot) % (kRoomIdGroupLength + 1) == 0) {
            if (c != '.') return std::nullopt;
            continue;
        }
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (kRoomIdSymbols.find(c) == std::string_view::npos) return std::nullopt;
    }
    return id;
}

}  // namespace ts
