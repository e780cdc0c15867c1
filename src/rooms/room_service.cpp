#include "rooms/room_service.h"

#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"

#include "rooms/instance_message.h"
#include "rooms/room_id.h"

#include <fmt/format.h>

namespace ts {
namespace {

constexpr size_t kMaxQueuedOps = 1024;
uint64_t Key(const Endpoint& e) { return (uint64_t{e.address} << 16) | e.port; }

}  // namespace

std::string FormatCounters(const RoomCounters& c) {
    return fmt::format("requests={} bad_tags={} malformed={} refusals={} withheld={} pairs={} rooms_created={} "
                       "rooms_joined={} rooms_expired={} unavailable={} joins_refused={}",
                       c.requests, c.badTags, c.malformed, c.refusals, c.withheld, c.pairsMade, c.roomsCreated,
                       c.roomsJoined, c.roomsExpired, c.unavailable, c.joinsRefused);
}

RoomService::RoomService(WireKeys keys, const RoomServiceConfig& config, std::function<uint64_t()> random, Log log)
    : keys_(std::move(keys)),
      guard_(config.sources),
      quick_(config.quickMatch, random),
      rooms_(config.rooms, config.instance, random),
      log_(std::move(log)),
      maxPendingGreetings_(config.rooms.maxPendingGreetings > 0 ? config.rooms.maxPendingGreetings : 1),
      roomLimits_(config.rooms),
      creations_(TokenBucket::Full(config.rooms.createBurst, 0)),
      failedJoins_(TokenBucket::Full(config.rooms.failedJoinBurst, 0)) {}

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

void RoomService::Tick(double now, std::vector<Outgoing>& out) {
    if (now - lastSweep_ < 1) return;
    lastSweep_ = now;
    guard_.Sweep(now);
    rooms_.Sweep(
        now,
        [&](const Room& room) {
            ++counters_.roomsExpired;
            Event(fmt::format("room_expired id={}", room.id));
        },
        [&](Room& room) { Send(out, room.owner, reply_code::kRoomAsk); });
    std::erase_if(owners_, [&](const auto& entry) { return now - entry.second.lastUsed >= roomLimits_.lifetime; });
    AskSharedOwners(now, out);
}

// Shared tables: the owners of rooms created here are asked from here, since they listen to
// this instance only; one that stops answering is forgotten once no room of its can be left.
void RoomService::AskSharedOwners(double now, std::vector<Outgoing>& out) {
    std::erase_if(asking_, [&](const auto& entry) { return now - entry.second.lastSign >= roomLimits_.lifetime; });
    for (auto& [key, owner] : asking_) {
        if (now - owner.lastSign < roomLimits_.askInterval || now - owner.lastAsk < roomLimits_.askInterval) continue;
        owner.lastAsk = now;
        Send(out, owner.owner, reply_code::kRoomAsk);
    }
}

void RoomService::Handle(std::span<const char> datagram, const Endpoint& from, double now, std::vector<Outgoing>& out) {
    ++counters_.requests;
    // The tag first: a datagram that fails it proves nothing about its source address, which may
    // be forged, so it is dropped without a reply and without touching that address's allowance
    // or credit. Only requests that carry the secret are counted against their source.
    RequestFault fault = RequestFault::None;
    const auto request = VerifyServiceRequest(keys_, {datagram.data(), datagram.size()}, &fault);
    if (!request && fault != RequestFault::Payload) {
        ++(fault == RequestFault::Tag ? counters_.badTags : counters_.malformed);
        return;
    }
    switch (guard_.Arrive(from, datagram.size(), now)) {
        case SourceGuard::Admission::Admit: break;
        case SourceGuard::Admission::RefuseOnce:
            ++counters_.refusals;
            // Credit for it was not banked; the datagram that broke the rate still paid for three bytes.
            out.push_back({from, std::string(reply_code::kRefused)});
            return;
        case SourceGuard::Admission::Silence: ++counters_.refusals; return;
    }
    Tick(now, out);
    if (!request) return RefuseBad(out, from, now);

    const std::string_view body = request->body;
    if (shared_) {
        const Endpoint reported = request->reported;
        if (body == request_body::kSearch || body == request_body::kSearchAck)
            return Queue({TableOp::Kind::Search, from, reported, body == request_body::kSearchAck, {}}, now, out);
        if (body == request_body::kCreateRoom) {
            if (!MayCreateRoom(from, now)) return RoomRefused(from, out);
            return Queue({TableOp::Kind::CreateRoom, from, reported, false, {}}, now, out);
        }
        if (body.starts_with(request_body::kJoinRoom)) {
            auto id = MayLookUp(body.substr(3), now);
            if (!id) return void(Send(out, from, reply_code::kRoomNotFound));
            return Queue({TableOp::Kind::JoinRoom, from, reported, false, std::move(*id)}, now, out);
        }
        if (body == request_body::kRoomAck && request->matchMode == 1 && asking_.count(Key(from)))
            Queue({TableOp::Kind::KeepRoom, from, request->reported, false, {}}, now, out);
    }
    if (body == request_body::kSearch) return QuickPoll(*request, from, false, now, out);
    if (body == request_body::kSearchAck) return QuickPoll(*request, from, true, now, out);
    if (body == request_body::kCreateRoom) return CreateRoom(*request, from, now, out);
    if (body == request_body::kRoomAck) {
        // In room play the owner's answer to our ask keeps its room; another phone's changes nothing.
        if (!shared_ && request->matchMode == 1) rooms_.KeepAlive(from, now);
        return FlushGreetings(from, now, out);
    }
    if (body.starts_with(request_body::kJoinRoom)) return JoinRoom(*request, body.substr(3), from, now, out);
    RefuseBad(out, from, now);
}

// A request with the right tag that is no request we know: "-98", at most once a second per
// address, so a stream of them gets next to nothing back.
void RoomService::RefuseBad(std::vector<Outgoing>& out, const Endpoint& from, double now) {
    ++counters_.malformed;
    if (guard_.MayReplyBad(from.address, now)) Send(out, from, reply_code::kBadRequest);
}

// Creation is bounded per address and over all of them; an address that created a room lately
// leaves the last half of the overall burst to addresses new to it.
bool RoomService::MayCreateRoom(const Endpoint& from, double now) {
    bool recent = false;
    if (!guard_.TakeRoom(from.address, now, recent)) return false;
    const double keep = recent ? roomLimits_.createBurst / 2 : 0;
    return creations_.Take(now, roomLimits_.createPerSecond, roomLimits_.createBurst, keep);
}

void RoomService::RoomRefused(const Endpoint& from, std::vector<Outgoing>& out) {
    ++counters_.refusals;
    Send(out, from, reply_code::kRoomFull);
}

// The id as the table keeps it, or nullopt: not an id, or the failed joins over all addresses
// are spent for now, so an unknown id is not even looked up.
std::optional<std::string> RoomService::MayLookUp(std::string_view typed, double now) {
    auto id = NormalizeRoomId(typed);
    if (!id) return std::nullopt;
    failedJoins_.Refill(now, roomLimits_.failedJoinsPerSecond, roomLimits_.failedJoinBurst);
    if (failedJoins_.tokens < 1) {
        ++counters_.joinsRefused;
        return std::nullopt;
    }
    return id;
}

void RoomService::JoinMissed(double now) {
    failedJoins_.Take(now, roomLimits_.failedJoinsPerSecond, roomLimits_.failedJoinBurst);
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
    QuickAnswer(answer.step, answer.matchReply, from, ack, out);
}

void RoomService::QuickAnswer(QuickMatch::Step step, const std::string* matchReply, const Endpoint& from, bool ack,
                              std::vector<Outgoing>& out) {
    switch (step) {
        case QuickMatch::Step::Full: ++counters_.refusals; Send(out, from, reply_code::kBadRequest); return;
        case QuickMatch::Step::Queued: Send(out, from, reply_code::kQueued); return;
        case QuickMatch::Step::Searching: Send(out, from, reply_code::kSearching); return;
        case QuickMatch::Step::Paired:
            // Too big for this endpoint's credit yet: the short answer makes the phone ask again
            // at once ("001" brings "001A"), and that request pays for the match text.
            if (!Send(out, from, *matchReply)) Send(out, from, ack ? reply_code::kSearching : reply_code::kQueued);
            return;
    }
}

void RoomService::CreateRoom(const ServiceRequest& r, const Endpoint& from, double now, std::vector<Outgoing>& out) {
    const Room* room = MayCreateRoom(from, now) ? rooms_.Create(from, r.reported, now) : nullptr;
    if (!room) return RoomRefused(from, out);
    ++counters_.roomsCreated;
    Event(fmt::format("room_created id={} owner={}", room->id, FormatEndpointText(from)));
    Send(out, from, BuildRoomCreated({room->id, from}));
}

void RoomService::JoinRoom(const ServiceRequest& r, std::string_view id, const Endpoint& from, double now,
                           std::vector<Outgoing>& out) {
    const auto normal = MayLookUp(id, now);
    Room* room = normal ? rooms_.Find(*normal, now) : nullptr;
    if (!room) {
        if (normal) JoinMissed(now);
        Send(out, from, reply_code::kRoomNotFound);
        return;
    }
    room->lastSign = now;
    room->joined = true;
    const Endpoint greet = JoinAnswer(room->owner, room->ownerReported, room->id, r.reported, from, out);
    GreetOwner(room->owner, room->pendingGreetings, room->lastAsk, BuildEndpointReply(reply_code::kGreetPeer, greet), now,
               out);
}

// "110" to the joiner; returns the endpoint its owner should greet.
Endpoint RoomService::JoinAnswer(const Endpoint& owner, const Endpoint& ownerReported, std::string_view id,
                                    const Endpoint& joinerReported, const Endpoint& from, std::vector<Outgoing>& out) {
    ++counters_.roomsJoined;
    const bool sameAddress = owner.address == from.address;   // one router: use the local endpoints
    Event(fmt::format("room_joined id={} joiner={}", id, FormatEndpointText(from)));
    Send(out, from, BuildEndpointReply(reply_code::kRoomFound, sameAddress ? ownerReported : owner));
    return sameAddress ? joinerReported : from;
}

// The owner sent one request long ago and may have spent its credit: keep the greeting and ask
// the owner for a "101A" (our "100" costs three bytes), which pays for it.
void RoomService::GreetOwner(const Endpoint& owner, std::deque<std::string>& pending, double& lastAsk,
                             std::string greeting, double now, std::vector<Outgoing>& out) {
    if (guard_.Credit(owner) >= greeting.size()) {
        Send(out, owner, greeting);
        return;
    }
    if (pending.size() >= maxPendingGreetings_) pending.pop_front();
    pending.push_back(std::move(greeting));
    if (now - lastAsk >= 1 && Send(out, owner, reply_code::kRoomAsk)) lastAsk = now;
}

void RoomService::FlushGreetings(const Endpoint& owner, double now, std::vector<Outgoing>& out) {
    if (shared_) {
        const auto it = owners_.find(Key(owner));
        if (it != owners_.end()) SendPending(owner, it->second.pending, out);
        return;
    }
    Room* room = rooms_.FindByOwner(owner, now);
    if (room) SendPending(owner, room->pendingGreetings, out);
}

void RoomService::SendPending(const Endpoint& owner, std::deque<std::string>& pending, std::vector<Outgoing>& out) {
    while (!pending.empty() && guard_.Credit(owner) >= pending.front().size()) {
        Send(out, owner, pending.front());
        pending.pop_front();
    }
}

// ---- Shared tables -------------------------------------------------------------------------

void RoomService::Queue(TableOp op, double now, std::vector<Outgoing>& out) {
    ops_.push_back(std::move(op));
    if (ops_.size() >= kMaxQueuedOps) Complete(now, out);   // a caller that never completes stays bounded
}

void RoomService::Complete(double now, std::vector<Outgoing>& out) {
    if (!shared_) return;
    AnswerStarted(now, out);
    if (ops_.empty()) return;
    shared_->Run(ops_, results_);
    for (size_t i = 0; i < ops_.size(); ++i) Answer(ops_[i], results_[i], now, out);
    ops_.clear();
}

void RoomService::Overlap(double now, std::vector<Outgoing>& out) {
    if (!shared_) return;
    AnswerStarted(now, out);
    if (ops_.empty()) return;
    std::swap(started_, ops_);   // both keep their capacity: no allocation once grown
    shared_->Start(started_);
}

void RoomService::Pipeline(double now, std::vector<Outgoing>& out) {
    if (!shared_) return;
    if (!ops_.empty()) {
        std::swap(next_, ops_);
        shared_->Start(next_);
    }
    AnswerStarted(now, out);
    std::swap(started_, next_);
}

void RoomService::AnswerStarted(double now, std::vector<Outgoing>& out) {
    if (started_.empty()) return;
    shared_->Finish(started_, results_);
    for (size_t i = 0; i < started_.size(); ++i) Answer(started_[i], results_[i], now, out);
    started_.clear();
}

void RoomService::Answer(const TableOp& op, const TableResult& result, double now, std::vector<Outgoing>& out) {
    using Status = TableResult::Status;
    if (result.status == Status::Unavailable) {
        ++counters_.unavailable;
        Send(out, op.seen, reply_code::kBadRequest);
        return;
    }
    switch (op.kind) {
        case TableOp::Kind::Search: return AnswerSearch(op, result, out);
        case TableOp::Kind::JoinRoom: return AnswerJoin(op, result, now, out);
        case TableOp::Kind::KeepRoom:
            if (result.status == Status::Kept) {
                if (auto it = asking_.find(Key(op.seen)); it != asking_.end()) it->second.lastSign = now;
            } else {
                asking_.erase(Key(op.seen));   // its room is gone: nothing left to keep
            }
            return;
        case TableOp::Kind::CreateRoom:
            if (result.status != Status::Created) return RoomRefused(op.seen, out);
            if (asking_.size() < roomLimits_.maxRooms || asking_.count(Key(op.seen)))
                asking_[Key(op.seen)] = {op.seen, now, now};
            ++counters_.roomsCreated;
            Event(fmt::format("room_created id={} owner={}", result.roomId, FormatEndpointText(op.seen)));
            Send(out, op.seen, BuildRoomCreated({result.roomId, op.seen}));
            return;
    }
}

namespace {

std::string SharedMatchText(const SharedPairing& p, int myIndex) {
    MatchFound match;
    match.myIndex = myIndex;
    match.seed = p.seed;
    match.peers = {p.listed[0], p.listed[1]};
    return BuildMatchFound(reply_code::kMatchFoundDirect, match);
}

}  // namespace

void RoomService::AnswerSearch(const TableOp& op, const TableResult& result, std::vector<Outgoing>& out) {
    using Status = TableResult::Status;
    if (result.madePair) {
        ++counters_.pairsMade;
        Event(fmt::format("pair host={} guest={} seed={}", FormatEndpointText(result.host), FormatEndpointText(result.guest),
                          result.seed));
        // Ours are pushed now; the instance of the others was told through its channel.
        if (result.hostIsHere && !(result.host == op.seen)) Send(out, result.host, SharedMatchText(result.madePairing, 0));
        if (result.guestIsHere && !(result.guest == op.seen)) Send(out, result.guest, SharedMatchText(result.madePairing, 1));
    }
    if (result.status == Status::Paired) {
        const std::string text = SharedMatchText(result.pairing, result.pairing.myIndex);
        return QuickAnswer(QuickMatch::Step::Paired, &text, op.seen, op.acknowledged, out);
    }
    const auto step = result.status == Status::Full        ? QuickMatch::Step::Full
                      : result.status == Status::Searching ? QuickMatch::Step::Searching
                                                           : QuickMatch::Step::Queued;
    QuickAnswer(step, nullptr, op.seen, op.acknowledged, out);
}

void RoomService::AnswerJoin(const TableOp& op, const TableResult& result, double now, std::vector<Outgoing>& out) {
    if (result.status != TableResult::Status::Found) {
        JoinMissed(now);
        Send(out, op.seen, reply_code::kRoomNotFound);
        return;
    }
    const Endpoint greet = JoinAnswer(result.owner, result.ownerReported, op.roomId, op.reported, op.seen, out);
    if (result.ownerInstance == shared_->Instance()) return GreetSharedOwner(result.owner, greet, now, out);
    // The owner listens only to its own instance: that one sends the "112".
    InstanceMessage message;
    message.kind = InstanceMessage::Kind::Greet;
    message.to = result.owner;
    message.greet = greet;
    shared_->Notify(result.ownerInstance, FormatInstanceMessage(message));
}

void RoomService::GreetSharedOwner(const Endpoint& owner, const Endpoint& joiner, double now, std::vector<Outgoing>& out) {
    std::string greeting = BuildEndpointReply(reply_code::kGreetPeer, joiner);
    auto it = owners_.find(Key(owner));
    if (it == owners_.end()) {
        // Full: the greeting goes now if the credit allows, else it is lost like an unanswered one.
        if (owners_.size() >= roomLimits_.maxRooms) return void(Send(out, owner, greeting));
        it = owners_.emplace(Key(owner), OwnerGreetings{}).first;
    }
    it->second.lastUsed = now;
    GreetOwner(owner, it->second.pending, it->second.lastAsk, std::move(greeting), now, out);
}

void RoomService::Deliver(std::string_view text, double now, std::vector<Outgoing>& out) {
    const auto message = ParseInstanceMessage(text);
    if (!message || !shared_) return;
    if (message->kind == InstanceMessage::Kind::Greet) return GreetSharedOwner(message->to, message->greet, now, out);
    // Without credit the phone gets it at its next poll, which pays for it.
    Send(out, message->to, SharedMatchText(message->pairing, message->pairing.myIndex));
}

}  // namespace ts
