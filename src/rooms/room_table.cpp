#include "rooms/room_table.h"

#include <fmt/format.h>

namespace ts {
namespace {

uint64_t Key(const Endpoint& e) { return (uint64_t{e.address} << 16) | e.port; }
constexpr int kIdDraws = 16;   // a million ids and a few thousand rooms: a clash twice in a row is rare already

}  // namespace

std::string RoomTable::DrawId() const {
    for (int i = 0; i < kIdDraws; ++i) {
        std::string id = fmt::format("{}.{:06}", instance_, random_() % 1000000);
        if (!rooms_.count(id)) return id;
    }
    return {};
}

void RoomTable::Close(const std::string& id) {
    const auto it = rooms_.find(id);
    if (it == rooms_.end()) return;
    byOwner_.erase(Key(it->second.owner));
    const auto count = perAddress_.find(it->second.owner.address);
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
    rooms_.erase(it);
}

const Room* RoomTable::Create(const Endpoint& owner, const Endpoint& ownerReported, double now) {
    if (const auto old = byOwner_.find(Key(owner)); old != byOwner_.end()) Close(std::string(old->second));
    const auto count = perAddress_.find(owner.address);
    if (rooms_.size() >= limits_.maxRooms || (count != perAddress_.end() && count->second >= limits_.perAddress))
        return nullptr;
    std::string id = DrawId();
    if (id.empty()) return nullptr;
    Room room{id, owner, ownerReported, now, {}, -1e9};
    byOwner_[Key(owner)] = id;
    ++perAddress_[owner.address];
    return &rooms_.emplace(std::move(id), std::move(room)).first->second;
}

Room* RoomTable::Find(std::string_view id, double now) {
    const auto it = rooms_.find(std::string(id));
    if (it == rooms_.end() || Expired(it->second, now)) return nullptr;
    return &it->second;
}

Room* RoomTable::FindByOwner(const Endpoint& owner, double now) {
    const auto it = byOwner_.find(Key(owner));
    return it == byOwner_.end() ? nullptr : Find(it->second, now);
}

void RoomTable::Sweep(double now, const std::function<void(const Room&)>& expired) {
    std::vector<std::string> gone;
    for (const auto& [id, room] : rooms_)
        if (Expired(room, now)) gone.push_back(id);
    for (const std::string& id : gone) {
        expired(rooms_.at(id));
        Close(id);
    }
}

}  // namespace ts
