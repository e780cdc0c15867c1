// MatchSession's names, port and identities, its frame step and the inbox of peer messages.
#include "twoplayer/match_session.h"

#include "platform/engine/engine.h"
#include "platform/engine/instance_rule.h"
#include "platform/engine/ui.h"
#include "platform/store/key_value_store.h"
#include "build_settings/build_settings.h"
#include "services/global_market_helper.h"
#include "services/persisted_keys.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_messages.h"

#include <fmt/format.h>

namespace ts {
namespace {
constexpr int kNetworkInOrder = 10;   // after the transport has taken the frame's arrivals in
}  // namespace

void MatchSession::Awake() {
    ClaimInstance(Instance, *this, InstanceLifetime::Scene);
    // A session that did not become the instance stops here, before it hooks the frame phase or
    // replaces the callbacks of the one that did. OnDestroy makes the same test, so its end leaves
    // those callbacks alone.
    if (Instance.get() != this) return;
    standings.reserve(kMaxRoomMembers);
    // Same sizes as the transport's queue below, because DrainEvents swaps the two and each buffer
    // serves in both places.
    handling_.Reserve(64, 64);
    transport = object().Get<PeerTransport>();
    if (PeerTransport* net = transport.get()) {
        net->events.Reserve(64, 64);
        // This callback holds a bare this, so OnDestroy has to take it back from the transport.
        net->ownName = [this] { return NameFieldText(); };
    }
    scratch_.reserve(128);
    networkIn_ = FramePhaseHook(E().networkIn, kNetworkInOrder, [this] { NetworkIn(); });
    // The MatchFlags callbacks capture nothing and look the instance up at each call, so a call
    // without a session does nothing. Scores pass only while the match is Running.
    MatchFlags::reportMatchEnd = [] {
        if (Instance) Instance->ShowMatchResult();
    };
    MatchFlags::reportScore = [](int score) {
        if (Instance && matchPhase == MatchPhase::Running) Instance->ReportScore(score, 0);
    };
}

void MatchSession::Start() {
    if (lobbyPanel) lobbyPanel->SetActive(false);
    if (TextField* port = portField.get()) {
        // The port goes to the transport of whichever session is the instance when editing ends,
        // not to one captured here.
        port->onEndEdit = [](const std::string& text) {
            if (MatchSession* match = Instance.get())
                if (PeerTransport* net = match->transport.get()) net->ApplyPortText(text);
        };
        if (const PeerTransport* net = transport.get()) ShowPort(net->ReadPort());
    }
    FillNameField();
    if (TextField* name = nameField.get()) {
        name->onEndEdit = [](const std::string& text) {
            if (MatchSession* match = Instance.get()) match->EndNameEdit(text);
        };
    }
}

void MatchSession::OnDestroy() {
    if (Instance.get() != this) return;
    networkIn_.Reset();
    if (PeerTransport* net = transport.get()) net->ownName = nullptr;
    Instance = nullptr;
    MatchFlags::reportMatchEnd = nullptr;
    MatchFlags::reportScore = nullptr;
}

// This phone's own engine time, so a clock answer carries the seconds left instead of a time of
// day. ApplyClock takes off half the round trip: an ask stamped 10.0, answered with 2.0 left and
// back at 10.2, gives 1.9.
double MatchSession::Clock() const { return E().time.Elapsed(); }

PeerInfo* MatchSession::Peer(int index) {
    PeerTransport* net = transport.get();
    return net ? net->Peer(index) : nullptr;
}

PeerInfo* MatchSession::OwnPeer() {
    const PeerTransport* net = transport.get();
    return net ? Peer(net->myIndex) : nullptr;
}

// ---- Names, port, identities -------------------------------------------------------------------

std::string MatchSession::SanitizeName(std::string_view name) { return ts::SanitizeName(name); }

void MatchSession::ShowPort(int port) {
    TextField* field = portField.get();
    if (!field) return;
    field->text = fmt::format("{}", port);
    if (field->label) field->label->SetText(field->text);
}

std::string MatchSession::NameFieldText() const { return nameField ? nameField->text : std::string(); }

std::string MatchSession::JoinRoomIdText() const { return joinRoomIdText ? joinRoomIdText->GetText() : std::string(); }

// Writes the field and its label, but not the saved name, so showing a signed-in name does not
// overwrite the one kept for signed-out play.
void MatchSession::FillNameField() {
    TextField* field = nameField.get();
    if (!field) return;
    field->text = GlobalMarketHelper::SignedIn() ? GlobalMarketHelper::UserName()
                                                 : Prefs().GetString(keys::kP2PUserName.name, keys::kP2PUserName.missing);
    if (field->label) field->label->SetText(field->text);
}

void MatchSession::EndNameEdit(const std::string& text) {
    if (GlobalMarketHelper::SignedIn()) {   // a signed-in player cannot rename
        // Puts the account's name back over what was typed; nothing is saved.
        FillNameField();
        return;
    }
    Prefs().SetString(keys::kP2PUserName.name, text);
    Prefs().Flush();
}

void MatchSession::ApplyIdentity(std::string_view identity, int peerIndex) {
    PeerTransport* net = transport.get();
    // Peer's result is dereferenced unchecked, so the transport's ApplyIdentity must return true
    // only for an index that is in the list.
    if (net && net->ApplyIdentity(identity, peerIndex)) ShowAvatarName(*Peer(peerIndex));
}

void MatchSession::SendIdentity(int target) {
    PeerTransport* net = transport.get();
    if (!net) return;
    net->SendToPeer(BuildIdentity(scratch_, peer_code::kIdentity, GlobalMarketHelper::SignedIn(), NameFieldText()), target);
}

// ---- Frame step and inbox ----------------------------------------------------------------------

void MatchSession::Update() {
    if (MatchFlags::PlayMode() == 1) ShowMemberList();
    SendPosition();
    // Peer messages were handled earlier in the frame, so a clock answer has already moved
    // countdownLeft when this takes the frame's time off it. If the countdown ends here,
    // CheckSilence below already sees a running match.
    RunCountdown();
    CheckSilence();
    ShowLiveness();
}

void MatchSession::NetworkIn() { DrainEvents(); }

// In arrival order, in the frame whose network-in phase took them from the socket. What the
// handlers make the transport tell (a room entered again, say) waits for the next frame.
void MatchSession::DrainEvents() {
    PeerTransport* net = transport.get();
    if (!net) return;
    // After the swap the transport appends to the other buffer, so an event raised by a handler
    // cannot disturb the loop below.
    handling_.Swap(net->events);
    // The transport is tested again before each event because HandleEvent dereferences it
    // unchecked, and a handler may have ended it; the events left are then dropped.
    for (size_t i = 0; i < handling_.Size() && transport; ++i) HandleEvent(handling_[i]);
    // Must be empty before the next swap, or the transport would get handled events back and they
    // would run again.
    handling_.Clear();
}

void MatchSession::HandleEvent(const MessageQueue::Entry& event) {
    PeerTransport& net = *transport;
    switch (static_cast<TransportEvent>(event.kind)) {
        case TransportEvent::PeerMessage: HandleNow(event.text, event.peer); break;
        case TransportEvent::PeerAdmitted: ++net.peerListDirty; break;   // listed before its first hello is answered
        // BeginServiceMatch acts only in the Idle phase, so a match reported during a countdown or
        // a running match changes nothing.
        case TransportEvent::MatchFound: BeginServiceMatch(); break;
        case TransportEvent::RoomCreated:
            if (roomIdText) roomIdText->SetText(event.text);
            break;
        case TransportEvent::RoomFound:
            net.lastRoomId = JoinRoomIdText();
            EnterRoom();
            break;
        case TransportEvent::PortChosen: ShowPort(net.localPort); break;
    }
}

void MatchSession::HandlePeerMessage(std::string_view text, int peerIndex) { HandleNow(text, peerIndex); }

// Sends each message to its handler by code. A greeting stops at the check below, since its
// sending alone opens the path between the phones, and an unknown code falls through without
// effect. The handlers judge phase and role themselves.
void MatchSession::HandleNow(std::string_view text, int peerIndex) {
    PeerTransport* net = transport.get();
    const PeerText message = SplitPeerText(text);
    // A message from an index that is gone (the list changed since) reaches no one.
    if (!net || message.code == peer_code::kGreeting || !Peer(peerIndex)) return;
    const std::string_view code = message.code, body = message.body;
    if (code == peer_code::kPosition) MovePeer(peerIndex, body);
    else if (code == peer_code::kClockAsk) AnswerClock(peerIndex, body);
    else if (code == peer_code::kClockReply) ApplyClock(body);
    else if (code == peer_code::kIdentity) ApplyIdentity(body, peerIndex);
    else if (code == peer_code::kIdentityAsk) SendIdentity(peerIndex);
    else if (code == peer_code::kLeft) PeerLeft(peerIndex);
    else if (code == peer_code::kJoinIdentity) JoinHello(peerIndex, body);
    else if (code == peer_code::kRoomList) {
        // The standings are a sorted copy of the peers, so a list that was taken in has to be
        // copied and sorted again.
        if (net->TakeRoomList(peerIndex, body)) RefreshStandings();
    }
    else if (code == peer_code::kStartSeed) GuestSeed(peerIndex, body);
    else if (code == peer_code::kRematch) Rematch(peerIndex, body);
    else if (code == peer_code::kStick) CreateAvatar(peerIndex, body);
    else if (code == peer_code::kStickAsk) net->SendToPeer(BuildStick(scratch_, MatchFlags::play ? MatchFlags::play->AttemptStickId() : 0), peerIndex);
    else if (code == peer_code::kScore) ScoreReported(peerIndex, body);
    else if (code == peer_code::kWon) PeerEnded(peerIndex, true);
    else if (code == peer_code::kOut) PeerEnded(peerIndex, false);
}

// ---- One-shot timers ---------------------------------------------------------------------------

void MatchSession::After(float seconds, TimerAction action) {
    // With 16 timers waiting, a 17th is dropped without notice, which keeps the write below inside
    // the array.
    if (timerCount_ >= kMaxTimers) return;
    timers_[timerCount_++] = Timer{seconds, action};
}

void MatchSession::FixedUpdate() {
    // The index moves on only past a timer that stays. If the first of three is due, the third
    // takes slot 0 and is counted down there in this same step.
    for (size_t i = 0; i < timerCount_;) {
        timers_[i].left -= Time::kFixedStep;
        // Repeated float subtraction leaves small remainders: one of 0.00005 counts as due here
        // instead of costing another step.
        if (timers_[i].left > 1e-4f) {
            ++i;
            continue;
        }
        // The action is copied out because the next line overwrites its slot. The timer is gone
        // before its action runs, so an action may set a new one.
        const TimerAction action = timers_[i].action;
        timers_[i] = timers_[--timerCount_];   // the order of timers due in one step does not matter
        RunTimer(action);
    }
}

// Timers are not cancelled when a match ends or restarts, so an action can come due in a later
// state and has to check that state itself, as RoomClockRequest does with clockSynced.
void MatchSession::RunTimer(TimerAction action) {
    PeerTransport* net = transport.get();
    if (!net) return;
    switch (action) {
        case TimerAction::QuickSync: QuickSyncTick(); break;
        case TimerAction::AnnounceStick: AnnounceStick(); break;
        // The level is read when the timer fires, not when it was set. HostStartMatch sets this at
        // 0.3 and 1.3 seconds; a guest that already started with the seed ignores the second copy.
        case TimerAction::SendStartSeed:
            if (MatchFlags::play) net->SendUntilGot(BuildStartSeed(scratch_, MatchFlags::play->CurrentLevelDescription()), -1);
            break;
        case TimerAction::SendRoomList: net->SendRoomList(-1); break;
        case TimerAction::RoomClockRequest: RoomClockRequest(); break;
    }
}

}  // namespace ts
