#pragma once
// The rooms of the room service: an id per room (room_id.h, unique among live rooms), the
// owner's endpoints and greetings for the owner that wait for credit. Bounded overall and per
// source address, and the last rooms of the table are kept for addresses that own none.
//
// A room lives while someone shows it is wanted: its creation, a join, or the owner's answer
// ("101A", in room play) to the "100" the service sends it every askInterval. A room no guest
// has joined goes unjoinedLifetime after the last of those, so rooms made in a forged name, or
// left behind, go within a minute; a joined room keeps the long lifetime, renewed the same way.
// Both tables (this one and the Redis script) follow these rules.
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
    double lifetime = 30 * 60;       // seconds a joined room lives after its last sign of life
    double unjoinedLifetime = 50;    // the same for a room no guest has joined
    double askInterval = 15;         // the owner is asked for a sign of life ("100") this often
    size_t keptForNew = 1024;        // the last rooms of the table: only for addresses owning none
    double createBurst = 100;        // creations over all addresses, at once
    double createPerSecond = 30;     // and then; half the burst is kept for addresses new to it. Rooms
                                     // whose owners never answer stay below 30 x 50 + 100 this way
    double failedJoinBurst = 100;    // joins of an unknown id over all addresses, at once
    double failedJoinsPerSecond = 50;    // and then: what bounds guessing (room_id.h)
    size_t maxPendingGreetings = 4;  // "112"s kept for an owner without credit; the oldest goes first
};

struct Room {
    std::string id;
    Endpoint owner;                  // as the service saw it
    Endpoint ownerReported;          // as the owner reported it
    double lastSign = 0;             // creation, a join or the owner's answer: the last of them
    bool joined = false;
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
    // The owner's answer to our ask: its room lives on. False: it owns none.
    bool KeepAlive(const Endpoint& owner, double now);
    // Removes expired rooms; calls expired(room) for each before it goes, and ask(room) for each
    // live one whose owner is due to be asked for a sign of life.
    void Sweep(double now, const std::function<void(const Room&)>& expired, const std::function<void(Room&)>& ask);

    size_t Count() const { return rooms_.size(); }

private:
    bool Expired(const Room& room, double now) const {
        return now - room.lastSign >= (room.joined ? limits_.lifetime : limits_.unjoinedLifetime);
    }
    void Prune(double now, const std::function<void(const Room&)>& expired);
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
