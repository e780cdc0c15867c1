// PeerTransport's talk with the room service: the quick-match search, the reply table, the rooms.
#include "twoplayer/peer_transport.h"

#include "services/match_flags.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/peer_messages.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <fmt/format.h>

namespace ts {
namespace {

// A search and its acknowledgement go again every second until answered, nine more times: the
// service counts as gone after ten seconds either way, and ten tries get through a lossy network
// (at 20 % loss each way, four tries left one search in a few hundred unanswered). Polls, which
// the service answers anyway, go every two seconds.
constexpr float kRequestInterval = 1;
constexpr float kPollInterval = 2;
constexpr int kMaxRetries = 8;          // repeats before the service counts as gone

void EmitSearchStep(SearchStep step) {
    if (TwoPlayerEvents::Listening()) TwoPlayerEvents::Emit("search", {{"step", fmt::format("{}", static_cast<int>(step))}});
}

}  // namespace

// ---- Quick-match search ------------------------------------------------------------------------

void PeerTransport::StartSearch() {
    if (MatchFlags::matchPhase != MatchPhase::Idle || !searching) return;
    directToPeers = false;
    if (searchStep != SearchStep::Sent) {
        requestTimer = 0;
        searchStep = SearchStep::Sent;
        retryCount = 0;
        EmitSearchStep(searchStep);
    }
    ClearPeers();
    peerIdentities.clear();
    SendToService(request_body::kSearch);
}

// A checked peer datagram from a phone we do not know, while we search: most likely the opponent
// the service paired us with, greeting us because its "004" came and ours was lost. Asking now
// rather than at the next poll (up to two seconds on) starts our countdown within a round trip of
// its own. At most once per kEarlyAskGap, so a stream of datagrams costs the service little.
void PeerTransport::AskForMatchNow() {
    if (matchMode != 0 || !searching || searchStep == SearchStep::Idle) return;
    const double now = E().time.Elapsed();
    if (now - lastEarlyAsk_ < kEarlyAskGap) return;
    lastEarlyAsk_ = now;
    SendToService(searchStep == SearchStep::Queued ? request_body::kSearchAck : request_body::kSearch);
}

void PeerTransport::SendRoomRequest(std::string_view body) {
    roomRequest_.assign(body);
    roomRequestTimer_ = 0;
    roomRequestsSent_ = 1;
    SendToService(body);
}

void PeerTransport::RunRoomRequestTimer() {
    if (roomRequest_.empty()) return;
    roomRequestTimer_ += E().time.Delta();
    if (roomRequestTimer_ < kRoomRequestInterval) return;
    roomRequestTimer_ = 0;
    if (roomRequestsSent_ >= kMaxRoomRequests) {   // no answer at all: the player may press again
        roomRequest_.clear();
        return;
    }
    ++roomRequestsSent_;
    SendToService(roomRequest_);
}

void PeerTransport::RunSearchTimers() {
    if (matchMode != 0 || searchStep == SearchStep::Idle || !searching) return;
    if (requestTimer < (searchStep == SearchStep::Polling ? kPollInterval : kRequestInterval)) {
        requestTimer += E().time.Delta();
        return;
    }
    if (searchStep == SearchStep::Sent) {
        if (retryCount > kMaxRetries) {
            ServiceUnavailable();
        } else {
            StartSearch();
            ++retryCount;
        }
    } else if (searchStep == SearchStep::Queued) {
        if (retryCount > kMaxRetries) {
            ServiceUnavailable();
        } else {
            SendToService(request_body::kSearchAck);
            ++retryCount;
        }
    } else if (searchStep == SearchStep::Polling) {
        SendToService(request_body::kSearch);
    }
    requestTimer = 0;
}

// ---- Replies -----------------------------------------------------------------------------------

void PeerTransport::HandleServiceReply(std::string_view code, std::string_view body, bool& endBatch) {
    if (code == reply_code::kRefused) {
        ServiceUnavailable();
        serviceState = ServiceState::Refused;
        connected = true;   // Connect leaves it alone until a two-player action resets both
        endBatch = true;
    } else if (code == reply_code::kBadRequest) {
        ServiceUnavailable();
        endBatch = true;
    } else if (code == reply_code::kQueued) {
        if (searchStep != SearchStep::Queued) {
            SendToService(request_body::kSearchAck);
            requestTimer = 0;
            searchStep = SearchStep::Queued;
            retryCount = 0;
            EmitSearchStep(searchStep);
        }
    } else if (code == reply_code::kSearching) {
        if (searchStep != SearchStep::Polling) {
            requestTimer = 0;
            searchStep = SearchStep::Polling;
            retryCount = 0;
            EmitSearchStep(searchStep);
        }
    } else if (code == reply_code::kMatchFound || code == reply_code::kMatchFoundDirect) {
        MatchFound(code, body);
    } else if (code == reply_code::kRoomAsk) {
        SendToService(request_body::kRoomAck);
    } else if (code == reply_code::kRoomCreated) {
        if (roomRequest_ == request_body::kCreateRoom) roomRequest_.clear();
        RoomCreated(body);
    } else if (code == reply_code::kRoomFull) {
        if (roomRequest_ == request_body::kCreateRoom) roomRequest_.clear();
        ShowMessageBox(LocalizationService::Lookup("^cant_create_room"), LocalizationService::Lookup("^error_title"));
    } else if (code == reply_code::kRoomFound) {
        const bool asked = roomRequest_.starts_with(request_body::kJoinRoom);
        if (asked) roomRequest_.clear();
        // The owner's endpoint becomes peer 0 and the target of every hello: it must be one.
        if (!ParseEndpointReply(body)) return;
        // A late answer to a repeat of the join that brought this guest in: entering again would
        // forget the members the owner listed since.
        if (!asked && roomState == RoomState::Guest && roomHostEndpoint == body) return;
        roomHostEndpoint.assign(body);
        Tell(TransportEvent::RoomFound);
    } else if (code == reply_code::kRoomNotFound) {
        if (roomRequest_.starts_with(request_body::kJoinRoom)) roomRequest_.clear();
        ShowMessageBox(LocalizationService::Lookup("^room_404"), LocalizationService::Lookup("^error_title"));
    } else if (code == reply_code::kGreetPeer) {
        SendToPeer(peer_code::kGreeting, -2, body);
    }
    // "000" and any other code: nothing.
}

void PeerTransport::MatchFound(std::string_view code, std::string_view body) {
    if (searchStep != SearchStep::Idle) {
        requestTimer = 0;
        searchStep = SearchStep::Idle;
        retryCount = 0;
    }
    if (code == reply_code::kMatchFoundDirect) directToPeers = true;
    // Indices outside the list, a seed that is no seed or a list without bars is as bad as a
    // missing part: none of them can start a match.
    const auto match = ParseMatchFound(body);
    if (!match) {
        Log::Debug("msg from service 004 is bad");
        ServiceUnavailable();
        return;
    }
    // The service answers every repeat of the search and of its acknowledgement with the match it
    // made, so a copy of the answer this phone took already can come after it; its peers are
    // listed once, or a duel would count four phones and send its own rematch ask to itself.
    if (!peers.empty() && match->seed == matchSeed) return;
    matchSeed = match->seed;
    hostIndex = match->hostIndex;
    myIndex = match->myIndex;
    for (const Endpoint& peer : match->peers) AddPeer(FormatEndpointText(peer));
    Tell(TransportEvent::MatchFound);
}

// ---- Rooms (the session shows them and starts their matches) ------------------------------------

void PeerTransport::RoomCreated(std::string_view body) {
    const auto room = ParseRoomCreated(body);
    if (!room) return;
    // A late answer to a repeat of the request that made this room: the members stay.
    if (roomState == RoomState::Open && isRoomOwner && room->roomId == ownRoomId_) return;
    ownRoomId_.assign(room->roomId);
    matchMode = 1;
    roomState = RoomState::Open;
    ClearPeers();
    directToPeers = true;
    myIndex = 0;
    AddPeer(FormatEndpointText(room->owner));   // this phone as the service sees it
    ++peerListDirty;
    Tell(TransportEvent::RoomCreated, room->roomId);
    TwoPlayerEvents::Emit("room_created", {{"id", room->roomId}, {"endpoint", FormatEndpointText(room->owner)}});
}

}  // namespace ts
