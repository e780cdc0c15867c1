/*
 * Keeps live rooms in three maps that have to change together: the rooms by id, the owner's
 * endpoint to its id, and a count of rooms per address. Create fills all three and Close empties
 * all three, so removals go through Close. Expiry is judged on lookup from the last sign of life,
 * while the entries themselves go later, in Prune.
 */
#include "rooms/room_table.h"

#include "rooms/room_id.h"

#include <algorithm>

namespace ts {
namespace {

uint64_t Key(const Endpoint& e) { return (uint64_t{e.address} << 16) | e.port; }
constexpr int kIdDraws = 16;   // 31^12 ids and a few thousand rooms: one clash is rare already

}  // namespace

// Gives up with an empty id after 16 clashes, which Create turns into nullptr.
std::string RoomTable::DrawId() const {
    for (int i = 0; i < kIdDraws; ++i) {
        std::string id = MakeRoomId(instance_, random_());
        if (!rooms_.count(id)) return id;
    }
    return {};
}

void RoomTable::Close(const std::string& id) {
    const auto it = rooms_.find(id);
    if (it == rooms_.end()) return;
    byOwner_.erase(Key(it->second.owner));
    const auto count = perAddress_.find(it->second.owner.address);
    // A count that reaches zero is erased, so the map holds only addresses that own rooms.
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
    rooms_.erase(it);
}

const Room* RoomTable::Create(const Endpoint& owner, const Endpoint& ownerReported, double now) {
    // The copy matters: Close erases the entry that old->second lives in.
    if (const auto old = byOwner_.find(Key(owner)); old != byOwner_.end()) Close(std::string(old->second));
    auto count = perAddress_.find(owner.address);
    const size_t owned = count == perAddress_.end() ? 0 : count->second;
    // Capped so that maxRooms - keptForNew can't wrap below zero.
    const size_t keptForNew = std::min(limits_.keptForNew, limits_.maxRooms);
    // With the defaults, an address that already owns a room is refused from 3072 rooms on (4096 -
    // 1024), one that owns none from 4096.
    const auto full = [&] {
        return rooms_.size() >= limits_.maxRooms || owned >= limits_.perAddress ||
               (owned > 0 && rooms_.size() >= limits_.maxRooms - keptForNew);
    };
    if (full()) {
        Prune(now, {});   // the bounds count live rooms only, at this moment (these go uncounted)
        count = perAddress_.find(owner.address);
        if (full()) return nullptr;
    }
    std::string id = DrawId();
    if (id.empty()) return nullptr;
    Room room{id, owner, ownerReported, now, false, {}, -1e9};
    byOwner_[Key(owner)] = id;
    ++perAddress_[owner.address];
    return &rooms_.emplace(std::move(id), std::move(room)).first->second;
}

// An expired room counts as unknown even before a sweep removes it, so KeepAlive can't revive it.
Room* RoomTable::Find(std::string_view id, double now) {
    const auto it = rooms_.find(std::string(id));
    if (it == rooms_.end() || Expired(it->second, now)) return nullptr;
    return &it->second;
}

Room* RoomTable::FindByOwner(const Endpoint& owner, double now) {
    const auto it = byOwner_.find(Key(owner));
    return it == byOwner_.end() ? nullptr : Find(it->second, now);
}

bool RoomTable::KeepAlive(const Endpoint& owner, double now) {
    Room* room = FindByOwner(owner, now);
    if (room) room->lastSign = now;
    return room != nullptr;
}

void RoomTable::Sweep(double now, const std::function<void(const Room&)>& expired, const std::function<void(Room&)>& ask) {
    Prune(now, expired);
    for (auto& [id, room] : rooms_) {
        // Both times must be old enough: a silent owner is asked once per interval, not at every
        // sweep.
        if (now - room.lastSign < limits_.askInterval || now - room.lastAsk < limits_.askInterval) continue;
        room.lastAsk = now;
        ask(room);
    }
}

void RoomTable::Prune(double now, const std::function<void(const Room&)>& expired) {
    // Ids are collected first because Close erases from the map this loop walks.
    std::vector<std::string> gone;
    for (const auto& [id, room] : rooms_)
        if (Expired(room, now)) gone.push_back(id);
    for (const std::string& id : gone) {
        if (expired) expired(rooms_.at(id));
        Close(id);
    }
}

}  // namespace ts
