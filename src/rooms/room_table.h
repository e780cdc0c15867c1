#pragma once
// The rooms of the room service: an id per room (INSTANCE.NNNNNN, unique among live rooms), the
// owner's endpoints, greetings for the owner that wait for credit, and expiry 30 minutes after
// the last join. Bounded overall and per source address.
#include "platform/net/endpoint.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ts {

struct RoomLimits {
    size_t maxRooms = 4096;
    size_t perAddress = 4;           // rooms owned from one public address
    double lifetime = 30 * 60;       // seconds without a join before a room expires
    size_t maxPendingGreetings = 4;  // "112"s kept for an owner without credit; the oldest goes first
};

struct Room {
    std::string id;
    Endpoint owner;                  // as the service saw it
    Endpoint ownerReported;          // as the owner reported it
    double lastJoin = 0;             // creation counts as the first
    std::deque<std::string> pendingGreetings;
    double lastAsk = -1e9;           // when the owner was last sent "100" to earn credit
};

class RoomTable {
public:
    RoomTable(const RoomLimits& limits, int instance, std::function<uint64_t()> random)
        : limits_(limits), instance_(instance), random_(std::move(random)) {}

    // A new room for owner; an earlier room of the same owner endpoint is closed. nullptr when
    // the table or the owner's address is full or no free id was drawn.
    const Room* Create(const Endpoint& owner, const Endpoint& ownerReported, double now);
    Room* Find(std::string_view id, double now);            // nullptr: unknown or expired
    Room* FindByOwner(const Endpoint& owner, double now);
    // Removes expired rooms; calls expired(room) for each before it goes.
    void Sweep(double now, const std::function<void(const Room&)>& expired);

    size_t Count() const { return rooms_.size(); }

private:
    bool Expired(const Room& room, double now) const { return now - room.lastJoin >= limits_.lifetime; }
    std::string DrawId() const;
    void Close(const std::string& id);

    RoomLimits limits_;
    int instance_;
    std::function<uint64_t()> random_;
    std::unordered_map<std::string, Room> rooms_;           // by id
    std::unordered_map<uint64_t, std::string> byOwner_;     // owner endpoint -> id
    std::unordered_map<uint32_t, size_t> perAddress_;
};

}  // namespace ts
