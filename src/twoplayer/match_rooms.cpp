// MatchSession's rooms: creating, joining and sharing one, a guest entering it, the owner opening
// it again, members leaving and the owner's member list. The peer list itself is the transport's.
#include "twoplayer/match_session.h"

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_messages.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <fmt/format.h>

namespace ts {

// Asks the service for a new room; the id arrives later, as a RoomCreated event that puts it into
// roomIdText. The owner flag set here is what HostStartMatch requires, and it makes GuestSeed
// ignore start seeds.
void MatchSession::CreateRoom() {
    PeerTransport* net = transport.get();
    if (!net) return;
    if (net->serviceState != ServiceState::Reachable) {
        net->ServiceUnavailable();
        return;
    }
    net->matchMode = 1;
    // The old id goes before the request is sent: ShareRoom shares whatever this text holds and
    // does nothing while it is empty.
    if (roomIdText) roomIdText->SetText("");
    if (memberListText) memberListText->SetText("");
    gamesPlayed = 0;
    gamesWon = 0;
    net->roomState = RoomState::None;
    net->isRoomOwner = true;
    net->peerIdentities.clear();
    net->SendRoomRequest(request_body::kCreateRoom);
}

// This only sends the request; the room is entered when a RoomFound event reaches HandleEvent. A
// refused id leaves the mode and the owner flag as they were.
void MatchSession::JoinRoom() {
    PeerTransport* net = transport.get();
    if (!net) return;
    if (net->serviceState != ServiceState::Reachable) {
        net->ServiceUnavailable();
        return;
    }
    // The dot is looked for from index 1 on: "12.123456" has one at index 2, while ".5" and an
    // empty text are refused.
    const std::string id = JoinRoomIdText();
    // The id goes into the request as typed: only the characters an id can hold are sent.
    if (id.find('.', 1) == std::string::npos || !IsRoomIdText(id)) {
        net->ShowMessage(LocalizationService::Lookup("^room_id") + " \n\n 12.123456");
        return;
    }
    net->matchMode = 1;
    net->isRoomOwner = false;
    net->SendRoomRequest(std::string(request_body::kJoinRoom) + id);
}

void MatchSession::ShareRoom() {
    if (!roomIdText) return;
    const std::string id = roomIdText->GetText();
    if (id.empty()) return;
    std::string text = LocalizationService::Lookup("^play_with_me");
    const std::string share = GlobalGameHelper::GetShareText();
    // The search resumes behind the inserted text, so an '@' within the share text is not replaced
    // in turn, which would never end.
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + share.size())) text.replace(at, 1, share);
    GlobalHelper::ShareNative(text + " \n\n" + id, std::string(), std::string(), std::string());
}

void MatchSession::EnterRoom() {
    PeerTransport* net = transport.get();
    if (!net) return;
    if (net->EnterRoomPeers()) {   // a new room counts its games afresh
        gamesPlayed = 0;
        gamesWon = 0;
    }
    // lastRoomId must be set by now; HandleEvent does so just before it calls EnterRoom.
    TwoPlayerEvents::Emit("room_joined", {{"id", net->lastRoomId}, {"owner", net->roomHostEndpoint}});
    matchStartTime = 0;
    clockSynced = 0;
    // Sets the two-player flag and the Idle phase before the attempt starts; GuestSeed accepts the
    // owner's seed only in Idle.
    ShowRoomLobby();
    if (MatchPlay* play = MatchFlags::play) play->StartAttempt();
}

void MatchSession::ReopenRoom() {
    PeerTransport* net = transport.get();
    if (!net) return;
    net->OpenRoomAgain();
    if (MatchPlay* play = MatchFlags::play) play->OpenRoomPanel();
}

void MatchSession::ShowMemberList() {
    PeerTransport* net = transport.get();
    if (!net || net->matchMode != 1 || net->peerListDirty <= 0) return;
    // Admissions only raise this counter, so three guests admitted since the last frame cost one
    // rebuild of the list.
    net->peerListDirty = 0;
    std::string list;
    for (const PeerInfo& peer : net->peers) list += DisplayName(peer) + "\n";
    if (memberListText) memberListText->SetText(list);
    if (memberCountText) memberCountText->SetText(fmt::format("{}", net->peerEndpoints.size()));
}

}  // namespace ts
