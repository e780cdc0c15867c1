/*
 * Runs the lobby side of two-player play: it fills and saves the name and port fields, holds peer
 * messages until the frame update, and starts a quick match. Texts queued by QueuePeerMessage wait
 * in peerInbox until Update drains them, and identity texts then go to ApplyIdentity, which writes
 * into the peer list held by VexaP2PNet. The transport is looked up through its Instance at each
 * use, so a missing one is tolerated.
 */
#include "twoplayer/player_p2p_net.h"

#include "platform/engine/instance_rule.h"

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/store/key_value_store.h"
#include "services/build_settings.h"
#include "services/global_market_helper.h"
#include "services/match_flags.h"
#include "services/persisted_keys.h"
#include "twoplayer/vexa_p2p_net.h"
#include "twoplayer/wire/peer_messages.h"

#include <fmt/format.h>

namespace ts {

void PlayerP2PNet::Awake() {
    ClaimInstance(Instance, *this, InstanceLifetime::Scene);
}

void PlayerP2PNet::Start() {
    if (lobbyPanel) lobbyPanel->SetActive(false);
    if (TextField* port = portField.get()) {
        // Captures nothing and looks the transport up when the edit ends, so the field's callback
        // holds no pointer that could outlive its object.
        port->onEndEdit = [](const std::string& text) {
            if (VexaP2PNet* net = VexaP2PNet::Instance.get()) net->ApplyPortText(text);
        };
        ShowPort(ReadPort());
    }
    FillNameField();
    if (TextField* name = nameField.get()) {
        name->onEndEdit = [](const std::string& text) {
            if (PlayerP2PNet* match = Instance.get()) match->EndNameEdit(text);
        };
    }
}

void PlayerP2PNet::OnDestroy() {
    // Cleared only while it still points here: if another instance has taken the slot, destroying
    // this one must not unregister it.
    if (Instance.get() == this) Instance = nullptr;
}

// ---- Names, port, identities -------------------------------------------------------------------

std::string PlayerP2PNet::SanitizeName(std::string_view name) { return ts::SanitizeName(name); }

// A port set for this run wins over the saved one, and the saved one over the default. With
// portForRun 0, nothing saved and a transport whose localPort is 7000, the result is 7000.
int PlayerP2PNet::ReadPort() {
    if (VexaP2PNet::setup.portForRun > 0) return VexaP2PNet::setup.portForRun;
    const VexaP2PNet* net = VexaP2PNet::Instance.get();
    const int fallback = net ? net->localPort : DefaultBuildSettings().localPort;
    return Prefs().GetInt(keys::kP2PPort.name, fallback);
}

void PlayerP2PNet::ShowPort(int port) {
    TextField* field = portField.get();
    if (!field) return;
    field->text = fmt::format("{}", port);
    if (field->label) field->label->SetText(field->text);
}

std::string PlayerP2PNet::NameFieldText() const { return nameField ? nameField->text : std::string(); }

std::string PlayerP2PNet::JoinRoomIdText() const { return joinRoomIdText ? joinRoomIdText->GetText() : std::string(); }

void PlayerP2PNet::FillNameField() {
    TextField* field = nameField.get();
    if (!field) return;
    field->text = GlobalMarketHelper::SignedIn() ? GlobalMarketHelper::UserName()
                                                 : Prefs().GetString(keys::kP2PUserName.name, keys::kP2PUserName.missing);
    if (field->label) field->label->SetText(field->text);
}

void PlayerP2PNet::EndNameEdit(const std::string& text) {
    if (GlobalMarketHelper::SignedIn()) {   // a signed-in player cannot rename
        // Puts the account name back over what was typed; nothing is saved.
        FillNameField();
        return;
    }
    Prefs().SetString(keys::kP2PUserName.name, text);
    Prefs().Flush();
}

void PlayerP2PNet::ApplyIdentity(std::string_view identity, int peerIndex) {
    VexaP2PNet* net = VexaP2PNet::Instance.get();
    // The comma test also turns away "#", the placeholder LookupIdentity gives for an unknown
    // peer.
    if (!net || identity.empty() || identity.find(',') == std::string_view::npos) return;
    if (peerIndex < 0 || peerIndex >= static_cast<int>(net->peers.size())) return;
    // A flag that is not 0 or 1 marks a text no copy of the game wrote: it is not kept.
    const auto parsed = ParseIdentity(identity);
    if (!parsed) return;
    // Keeps the raw text under the peer's endpoint, so RefreshPeerIdentity can pass it through
    // here again after the list is rebuilt.
    net->RememberIdentity(peerIndex, identity);
    PeerInfo& peer = net->peers[static_cast<size_t>(peerIndex)];
    peer.signedIn = parsed->signedIn;
    // Labels read "<...>" as markup: a name from the wire is sanitized again before it is shown.
    peer.name = ShownName(ts::SanitizeName(parsed->name));
}

// ---- Peer messages -----------------------------------------------------------------------------

void PlayerP2PNet::QueuePeerMessage(std::string_view text, int peerIndex) { peerInbox.Append(text, {}, peerIndex); }

void PlayerP2PNet::Update() {
    // The size and both instances are checked before each message, because handling one may change
    // them.
    for (size_t i = 0; i < peerInbox.Size() && Instance.get() == this && VexaP2PNet::Instance; ++i)
        HandlePeerMessage(peerInbox[i].text, peerInbox[i].peer);
    peerInbox.Clear();
}

void PlayerP2PNet::HandlePeerMessage(std::string_view text, int peerIndex) {
    const PeerText message = SplitPeerText(text);
    // Messages with any other code are dropped here.
    if (message.code == peer_code::kIdentity) ApplyIdentity(message.body, peerIndex);
}

// ---- Lobby -------------------------------------------------------------------------------------

void PlayerP2PNet::StartQuickMatch() {
    VexaP2PNet* net = VexaP2PNet::Instance.get();
    if (!net) return;
    if (net->serviceState < 0) {
        net->ServiceUnavailable();
        return;
    }
    if (net->serviceState == 0) {   // this press only connects; a later one searches
        net->Connect();
        return;
    }
    // Queued messages carry indices into the old peer list, which StartSearch clears; applied
    // later they could land on the wrong peer.
    peerInbox.Clear();
    // StartSearch returns at once unless searching is true and matchPhase is 0, so both are set
    // before the call.
    net->searching = true;
    net->matchMode = 0;
    if (waitingPanel) waitingPanel->SetActive(true);
    if (lobbyPanel) lobbyPanel->SetActive(true);
    MatchFlags::matchPhase = 0;
    if (MatchFlags::chooseTwoPlayer) MatchFlags::chooseTwoPlayer();
    succeeded = 0;
    net->StartSearch();
}

void PlayerP2PNet::StartRoomMatch() {}

}  // namespace ts
