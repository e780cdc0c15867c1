// VexaP2PNet's talk with the room service: the quick-match search, the reply table, the rooms.
#include "twoplayer/vexa_p2p_net.h"

#include "services/match_flags.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "twoplayer/player_p2p_net.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/peer_messages.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <fmt/format.h>

namespace ts {
namespace {

constexpr float kRequestInterval = 2;   // seconds between search requests
constexpr int kMaxRetries = 3;          // repeats before the service counts as gone

void EmitSearchStep(float step) {
    if (TwoPlayerEvents::Listening()) TwoPlayerEvents::Emit("search", {{"step", fmt::format("{}", static_cast<int>(step))}});
}

}  // namespace

// ---- Quick-match search ------------------------------------------------------------------------

void VexaP2PNet::StartSearch() {
    if (MatchFlags::matchPhase != 0 || !searching) return;
    directToPeers = false;
    if (searchStep != 1) {
        requestTimer = 0;
        searchStep = 1;
        retryCount = 0;
        EmitSearchStep(searchStep);
    }
    ClearPeers();
    peerIdentities.clear();
    SendToService(request_body::kSearch);
}

void VexaP2PNet::RunSearchTimers() {
    if (matchMode != 0 || searchStep <= 0 || !searching) return;
    if (requestTimer < kRequestInterval) {
        requestTimer += E().time.Delta();
        return;
    }
    if (searchStep == 1) {
        if (retryCount > kMaxRetries) {
            ServiceUnavailable();
        } else {
            StartSearch();
            ++retryCount;
        }
    } else if (searchStep == 2) {
        if (retryCount > kMaxRetries) {
            ServiceUnavailable();
        } else {
            SendToService(request_body::kSearchAck);
            ++retryCount;
        }
    } else if (searchStep == 3) {
        SendToService(request_body::kSearch);
    }
    requestTimer = 0;
}

// ---- Replies -----------------------------------------------------------------------------------

void VexaP2PNet::HandleServiceReply(std::string_view code, std::string_view body, bool& endBatch) {
    if (code == reply_code::kRefused) {
        ServiceUnavailable();
        serviceState = -1;
        connected = true;   // Connect leaves it alone until a two-player action resets both
        endBatch = true;
    } else if (code == reply_code::kBadRequest) {
        ServiceUnavailable();
        endBatch = true;
    } else if (code == reply_code::kQueued) {
        if (searchStep != 2) {
            SendToService(request_body::kSearchAck);
            requestTimer = 0;
            searchStep = 2;
            retryCount = 0;
            EmitSearchStep(searchStep);
        }
    } else if (code == reply_code::kSearching) {
        if (searchStep != 3) {
            requestTimer = 0;
            searchStep = 3;
            retryCount = 0;
            EmitSearchStep(searchStep);
        }
    } else if (code == reply_code::kMatchFound || code == reply_code::kMatchFoundDirect) {
        MatchFound(code, body);
    } else if (code == reply_code::kRoomAsk) {
        SendToService(request_body::kRoomAck);
    } else if (code == reply_code::kRoomCreated) {
        RoomCreated(body);
    } else if (code == reply_code::kRoomFull) {
        ShowMessageBox("Can't Create Room!", "Error");
    } else if (code == reply_code::kRoomFound) {
        // The owner's endpoint becomes peer 0 and the target of every hello: it must be one.
        if (!ParseEndpointReply(body)) return;
        roomHostEndpoint.assign(body);
        const PlayerP2PNet* match = PlayerP2PNet::Instance.get();
        lastRoomId = match ? match->JoinRoomIdText() : std::string();
        EnterRoom();
    } else if (code == reply_code::kRoomNotFound) {
        ShowMessageBox(LocalizationService::Lookup("^room_404"), "Error");
    } else if (code == reply_code::kGreetPeer) {
        SendToPeer(peer_code::kGreeting, -2, body);
    }
    // "000" and any other code: nothing.
}

void VexaP2PNet::MatchFound(std::string_view code, std::string_view body) {
    if (searchStep != 0) {
        requestTimer = 0;
        searchStep = 0;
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
    BeginServiceMatch();
}

// ---- Match start and rooms (the lobby and countdown build on these) ------------------------------

void VexaP2PNet::BeginServiceMatch() {
    if (MatchFlags::matchPhase > 0) return;
    PlayerP2PNet* match = PlayerP2PNet::Instance.get();
    if (match && match->waitingPanel) match->waitingPanel->SetActive(false);
    searching = false;
    directToPeers = true;
    if (MatchPlay* play = MatchFlags::play) play->SetLevelDescription(matchSeed);
    SendToPeer(peer_code::kGreeting, -1);   // opens the way through address translation
    if (TwoPlayerEvents::Listening())
        TwoPlayerEvents::Emit("match_found", {{"host", fmt::format("{}", hostIndex)},
                                              {"me", fmt::format("{}", myIndex)},
                                              {"seed", matchSeed},
                                              {"peers", fmt::format("{}", peers.size())}});
    if (match) match->ServiceMatchBegun();
}

void VexaP2PNet::RoomCreated(std::string_view body) {
    const auto room = ParseRoomCreated(body);
    if (!room) return;
    PlayerP2PNet* match = PlayerP2PNet::Instance.get();
    if (match && match->roomIdText) match->roomIdText->SetText(room->roomId);
    matchMode = 1;
    roomState = 1;
    ClearPeers();
    directToPeers = true;
    myIndex = 0;
    AddPeer(FormatEndpointText(room->owner));   // this phone as the service sees it
    ++peerListDirty;
    TwoPlayerEvents::Emit("room_created", {{"id", room->roomId}, {"endpoint", FormatEndpointText(room->owner)}});
}

void VexaP2PNet::CreateRoom() {
    if (serviceState <= 0) {
        ServiceUnavailable();
        return;
    }
    matchMode = 1;
    if (PlayerP2PNet* match = PlayerP2PNet::Instance.get()) {
        if (match->roomIdText) match->roomIdText->SetText("");
        if (match->memberListText) match->memberListText->SetText("");
        match->gamesPlayed = 0;
        match->gamesWon = 0;
    }
    roomState = 0;
    isRoomOwner = true;
    peerIdentities.clear();
    SendToService(request_body::kCreateRoom);
}

void VexaP2PNet::JoinRoom() {
    if (serviceState <= 0) {
        ServiceUnavailable();
        return;
    }
    const PlayerP2PNet* match = PlayerP2PNet::Instance.get();
    const std::string id = match ? match->JoinRoomIdText() : std::string();
    // The id goes into the request as typed: only the characters an id can hold are sent.
    if (id.find('.', 1) == std::string::npos || !IsRoomIdText(id)) {
        ShowMessage(LocalizationService::Lookup("^room_id") + " \n\n 12.123456");
        return;
    }
    matchMode = 1;
    isRoomOwner = false;
    SendToService(std::string(request_body::kJoinRoom) + id);
}

void VexaP2PNet::ShareRoom() {
    const PlayerP2PNet* match = PlayerP2PNet::Instance.get();
    if (!match || !match->roomIdText) return;
    const std::string id = match->roomIdText->GetText();
    if (id.empty()) return;
    std::string text = LocalizationService::Lookup("^play_with_me");
    const std::string share = GlobalGameHelper::GetShareText();
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + share.size())) text.replace(at, 1, share);
    GlobalHelper::ShareNative(text + " \n\n" + id, std::string(), std::string(), std::string());
}

void VexaP2PNet::EnterRoom() {
    directToPeers = true;
    matchMode = 1;
    roomState = 2;
    isRoomOwner = false;
    requestTimer = 0;
    if (!peers.empty() && peers[0].endpoint == roomHostEndpoint) {   // the same room again
        peers[0].state = 0;
        for (size_t i = 1; i < peers.size(); ++i) {
            peers[i].state = PeerInfo::kGone;
            peers[i].score = 0;
        }
    } else {
        if (PlayerP2PNet* match = PlayerP2PNet::Instance.get()) {
            match->gamesPlayed = 0;
            match->gamesWon = 0;
        }
        peerIdentities.clear();
        ClearPeers();
        AddPeer(roomHostEndpoint);   // the owner is peer 0
    }
    requestTimer = 1;   // the first hello goes out in the next frame step
    TwoPlayerEvents::Emit("room_joined", {{"id", lastRoomId}, {"owner", roomHostEndpoint}});
    if (PlayerP2PNet* match = PlayerP2PNet::Instance.get()) match->RoomEntered();
}

void VexaP2PNet::ReopenRoom() {
    const std::string own = peers.empty() ? std::string() : peers[0].endpoint;
    matchMode = 1;
    roomState = 1;
    ClearPeers();
    directToPeers = true;
    myIndex = 0;
    AddPeer(own);
    const PlayerP2PNet* match = PlayerP2PNet::Instance.get();
    if (!peers.empty()) peers[0].name = SanitizeName(match ? match->NameFieldText() : std::string());
    ++peerListDirty;
    if (MatchPlay* play = MatchFlags::play) play->OpenRoomPanel();
}

void VexaP2PNet::ShowMemberList() {
    if (matchMode != 1 || peerListDirty <= 0) return;
    peerListDirty = 0;
    PlayerP2PNet* match = PlayerP2PNet::Instance.get();
    if (!match) return;
    std::string list;
    for (const PeerInfo& peer : peers) list += DisplayName(peer) + "\n";
    if (match->memberListText) match->memberListText->SetText(list);
    if (match->memberCountText) match->memberCountText->SetText(fmt::format("{}", peerEndpoints.size()));
}

}  // namespace ts
