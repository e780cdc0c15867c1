#include "rooms/room_service.h"

#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"

#include <fmt/format.h>

namespace ts {

std::string FormatCounters(const RoomCounters& c) {
    return fmt::format("requests={} bad_tags={} malformed={} refusals={} withheld={} pairs={} rooms_created={} "
                       "rooms_joined={} rooms_expired={}",
                       c.requests, c.badTags, c.malformed, c.refusals, c.withheld, c.pairsMade, c.roomsCreated,
                       c.roomsJoined, c.roomsExpired);
}

RoomService::RoomService(WireKeys keys, const RoomServiceConfig& config, std::function<uint64_t()> random, Log log)
    : keys_(std::move(keys)),
      guard_(config.sources),
      quick_(config.quickMatch, random),
      rooms_(config.rooms, config.instance, random),
      log_(std::move(log)),
      maxPendingGreetings_(config.rooms.maxPendingGreetings > 0 ? config.rooms.maxPendingGreetings : 1) {}

void RoomService::Event(std::string line) {
    if (log_) log_(line);
}

// Everything we send passes here: nothing goes to an endpoint beyond the bytes it sent us.
bool RoomService::Send(std::vector<Outgoing>& out, const Endpoint& to, std::string_view text) {
    if (!guard_.Spend(to, text.size())) {
        ++counters_.withheld;
        return false;
    }
    out.push_back({to, std::string(text)});
    return true;
}

void RoomService::Tick(double now) {
    if (now - lastSweep_ < 1) return;
    lastSweep_ = now;
    guard_.Sweep(now);
    quick_.Sweep(now);
    rooms_.Sweep(now, [&](const Room& room) {
        ++counters_.roomsExpired;
        Event(fmt::format("room_expired id={}", room.id));
    });
}

void RoomService::Handle(std::span<const char> datagram, const Endpoint& from, double now, std::vector<Outgoing>& out) {
    ++counters_.requests;
    switch (guard_.Arrive(from, datagram.size(), now)) {
        case SourceGuard::Admission::Admit: break;
        case SourceGuard::Admission::RefuseOnce:
            ++counters_.refusals;
            // Credit for it was not banked; the datagram that broke the rate still paid for three bytes.
            if (datagram.size() >= reply_code::kRefused.size()) out.push_back({from, std::string(reply_code::kRefused)});
            return;
        case SourceGuard::Admission::Silence: ++counters_.refusals; return;
    }
    Tick(now);
    RequestFault fault = RequestFault::None;
    const auto request = VerifyServiceRequest(keys_, {datagram.data(), datagram.size()}, &fault);
    if (!request) return RefuseBad(out, from, fault, now);

    const std::string_view body = request->body;
    if (body == request_body::kSearch) return QuickPoll(*request, from, false, now, out);
    if (body == request_body::kSearchAck) return QuickPoll(*request, from, true, now, out);
    if (body == request_body::kCreateRoom) return CreateRoom(*request, from, now, out);
    if (body == request_body::kRoomAck) return FlushGreetings(from, now, out);
    if (body.starts_with(request_body::kJoinRoom)) return JoinRoom(*request, body.substr(3), from, now, out);
    RefuseBad(out, from, RequestFault::Payload, now);
}

// "-98", at most once a second per address, so a stream of garbage gets next to nothing back.
void RoomService::RefuseBad(std::vector<Outgoing>& out, const Endpoint& from, RequestFault fault, double now) {
    if (fault == RequestFault::Tag) ++counters_.badTags;
    else ++counters_.malformed;
    if (guard_.MayReplyBad(from.address, now)) Send(out, from, reply_code::kBadRequest);
}

void RoomService::QuickPoll(const ServiceRequest& r, const Endpoint& from, bool ack, double now, std::vector<Outgoing>& out) {
    made_.clear();
    const QuickMatch::Answer answer = quick_.Poll(from, r.reported, ack, now, made_);
    for (const QuickMatch::NewPair& pair : made_) {
        ++counters_.pairsMade;
        Event(fmt::format("pair host={} guest={} seed={}", FormatEndpointText(pair.host), FormatEndpointText(pair.guest),
                          pair.seed));
        // The poller gets its own text below; the other one is pushed now (or at its next poll
        // when its credit does not cover it).
        if (!(pair.host == from)) Send(out, pair.host, *pair.hostReply);
        if (!(pair.guest == from)) Send(out, pair.guest, *pair.guestReply);
    }
    switch (answer.step) {
        case QuickMatch::Step::Full: ++counters_.refusals; Send(out, from, reply_code::kBadRequest); return;
        case QuickMatch::Step::Queued: Send(out, from, reply_code::kQueued); return;
        case QuickMatch::Step::Searching: Send(out, from, reply_code::kSearching); return;
        case QuickMatch::Step::Paired:
            // Too big for this endpoint's credit yet: the short answer makes the phone ask again
            // at once ("001" brings "001A"), and that request pays for the match text.
            if (!Send(out, from, *answer.matchReply)) Send(out, from, ack ? reply_code::kSearching : reply_code::kQueued);
            return;
    }
}

void RoomService::CreateRoom(const ServiceRequest& r, const Endpoint& from, double now, std::vector<Outgoing>& out) {
    const Room* room = rooms_.Create(from, r.reported, now);
    if (!room) {
        ++counters_.refusals;
        Send(out, from, reply_code::kRoomFull);
        return;
    }
    ++counters_.roomsCreated;
    Event(fmt::format("room_created id={} owner={}", room->id, FormatEndpointText(from)));
    Send(out, from, BuildRoomCreated({room->id, from}));
}

void RoomService::JoinRoom(const ServiceRequest& r, std::string_view id, const Endpoint& from, double now,
                           std::vector<Outgoing>& out) {
    Room* room = IsRoomIdText(id) ? rooms_.Find(id, now) : nullptr;
    if (!room) {
        Send(out, from, reply_code::kRoomNotFound);
        return;
    }
    ++counters_.roomsJoined;
    room->lastJoin = now;
    const bool sameAddress = room->owner.address == from.address;   // one router: use the local endpoints
    Event(fmt::format("room_joined id={} joiner={}", room->id, FormatEndpointText(from)));
    Send(out, from, BuildEndpointReply(reply_code::kRoomFound, sameAddress ? room->ownerReported : room->owner));
    GreetOwner(*room, BuildEndpointReply(reply_code::kGreetPeer, sameAddress ? r.reported : from), now, out);
}

// The owner sent one request long ago and may have spent its credit: keep the greeting and ask
// the owner for a "101A" (our "100" costs three bytes), which pays for it.
void RoomService::GreetOwner(Room& room, std::string greeting, double now, std::vector<Outgoing>& out) {
    if (guard_.Credit(room.owner) >= greeting.size()) {
        Send(out, room.owner, greeting);
        return;
    }
    if (room.pendingGreetings.size() >= maxPendingGreetings_) room.pendingGreetings.pop_front();
    room.pendingGreetings.push_back(std::move(greeting));
    if (now - room.lastAsk >= 1 && Send(out, room.owner, reply_code::kRoomAsk)) room.lastAsk = now;
}

void RoomService::FlushGreetings(const Endpoint& owner, double now, std::vector<Outgoing>& out) {
    Room* room = rooms_.FindByOwner(owner, now);
    if (!room) return;
    while (!room->pendingGreetings.empty() && guard_.Credit(owner) >= room->pendingGreetings.front().size()) {
        Send(out, owner, room->pendingGreetings.front());
        room->pendingGreetings.pop_front();
    }
}

}  // namespace ts
