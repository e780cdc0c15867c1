// PeerTransport's connection, socket, receive hand-over, sending and frame step.
#include "twoplayer/peer_transport.h"

#include "services/localization_service.h"
#include "services/match_flags.h"
#include "platform/engine/engine.h"
#include "platform/engine/instance_rule.h"
#include "platform/engine/log.h"
#include "text/utf8.h"
#include "platform/engine/world.h"
#include "platform/net/udp_network.h"
#include "build_settings/build_settings.h"
#include "services/global_helper.h"
#include "services/persisted_keys.h"
#include "twoplayer/service_address.h"
#include "twoplayer/two_player_events.h"
#include "checksums/hashing.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/peer_datagram.h"
#include "twoplayer/wire/peer_messages.h"
#include "twoplayer/wire/peer_seal.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <fmt/format.h>

#include <thread>

namespace ts {
namespace {

constexpr size_t kMaxPendingSends = 512;   // a frame's worth of messages is far below this
constexpr int kNextFreePortTries = 32;
constexpr int kNetworkInOrder = 0;        // the transport takes arrivals in before the match reads them
constexpr int kNetworkOutOrder = 100;     // and sends after the match queued its messages
constexpr double kBusyPortSeconds = 0.5;   // wall time a port held by another socket is asked again

constexpr int kSealedArrival = 1;   // the kind of a peer arrival still sealed

uint64_t EndpointKey(const Endpoint& e) { return (static_cast<uint64_t>(e.address) << 16) | e.port; }

bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

// The answers a Connect waits for, filled on a worker so that DNS never blocks a frame.
struct LookupResult {
    std::atomic<bool> done{false};
    std::optional<uint32_t> serviceAddress;
    uint32_t ownAddress = 0;
};

}  // namespace

// ---- Lifecycle ---------------------------------------------------------------------------------

void PeerTransport::Awake() {
    ClaimInstance(Instance, *this, InstanceLifetime::Scene);
    sealToken_ = FreshSealToken();
    const BuildSettings& build = DefaultBuildSettings();
    localPort = build.localPort;
    serviceHost = build.serviceHost;
    servicePort = build.servicePort;
    // The flag wins over the setting for this run; a setting that does not parse is not used.
    std::optional<ServiceAddress> named;
    if (!setup.serviceHost.empty()) named = ServiceAddress{setup.serviceHost, setup.servicePort};
    else named = ParseServiceAddress(Prefs().GetString(keys::kP2PRoomService.name, keys::kP2PRoomService.missing));
    if (named) {
        serviceHost = named->host;
        if (named->port > 0) servicePort = named->port;
    }
    runsLocalService_ = !named.has_value();
    keys_ = setup.keys ? *setup.keys : WireKeys::FromSettings(build);
    network_ = setup.makeNetwork ? setup.makeNetwork() : nullptr;
    if (!network_) network_ = std::make_shared<UdpNetwork>();
    receive_ = std::make_shared<ReceiveSide>(keys_);
    pending_.reserve(32);
    networkIn_ = FramePhaseHook(E().networkIn, kNetworkInOrder, [this] { NetworkIn(); });
    networkOut_ = FramePhaseHook(E().networkOut, kNetworkOutOrder, [this] { NetworkOut(); });
}

void PeerTransport::OnDestroy() {
    networkIn_.Reset();
    networkOut_.Reset();
    Shutdown();
    if (Instance.get() != this) return;
    Instance = nullptr;
    if (Engine::Exists()) E().time.keepRunningUnfocused = false;
}

// ---- Connect -----------------------------------------------------------------------------------

void PeerTransport::Connect() {
    if (runsLocalService_ && setup.startLocalService) setup.startLocalService();
    if (connectRoutine_) StopRoutine(connectRoutine_);
    connecting_ = false;
    connectRoutine_ = StartRoutine(ConnectRoutine());
}

Routine PeerTransport::ConnectRoutine() {
    if (connected) co_return;
    connecting_ = true;
    co_await NextFrame();
    ClearPeers();
    if (!connected) {
        Shutdown();
        localPort = ReadPort();
        // Both address questions may block for seconds: a worker asks them while frames go on.
        auto lookup = std::make_shared<LookupResult>();
        const double deadline = E().time.Realtime() + setup.lookupSeconds;
        if (network_->AnswersAtOnce()) {
            // Asked each frame until it knows (a browser's connection opening), or time is up.
            while (!(lookup->serviceAddress = network_->Resolve(serviceHost)) && E().time.Realtime() < deadline)
                co_await NextFrame();
            lookup->ownAddress = network_->OwnAddress();
            lookup->done.store(true, std::memory_order_release);
        } else {
            try {
                std::thread([lookup, network = network_, host = serviceHost] {
                    lookup->serviceAddress = network->Resolve(host);
                    lookup->ownAddress = network->OwnAddress();
                    lookup->done.store(true, std::memory_order_release);
                }).detach();   // a lookup cannot be cancelled; one that outlives us only fills `lookup`
            } catch (const std::system_error&) {
                lookup->done.store(true, std::memory_order_release);
            }
        }
        while (!lookup->done.load(std::memory_order_acquire) && E().time.Realtime() < deadline) co_await NextFrame();
        const bool answered = lookup->done.load(std::memory_order_acquire);
        if (answered && lookup->serviceAddress) serviceAddress = FormatIPv4(*lookup->serviceAddress);
        else Log::Debug("Could not get IP for server URL ");
        const auto service = ParseIPv4(serviceAddress);
        // With the service on this machine every peer is too: they reach us on the loopback.
        const uint32_t own = service && IsLoopback(*service) ? kLoopbackAddress : lookup->ownAddress;
        localAddress = answered && own != 0 ? FormatIPv4(own) : std::string();
        if ((localPort <= 0 && !setup.systemPort) || localAddress.empty() || !service) {
            ServiceUnavailable();
        } else {
            bool busy = OpenSocket();
            // A port free to every lookup may still be held for a moment by another socket (a
            // name lookup's, one that picked the port and let it go): asked again for a little
            // while before the player is told to change it.
            const double until = E().time.Realtime() + kBusyPortSeconds;
            while (!SocketOpen() && busy && E().time.Realtime() < until) {
                co_await NextFrame();
                busy = OpenSocket();
            }
            if (!SocketOpen())
                ShowMessageBox(LocalizationService::Lookup("^port_unbuildable", {std::to_string(ReadPort())}),
                               LocalizationService::Lookup("^error_title_caps"));
            if (SocketOpen()) {
                serviceState = ServiceState::Reachable;
                connected = true;
                serviceEndpoint = Endpoint{*service, static_cast<uint16_t>(servicePort)};
                receive_->service.store(EndpointKey(*serviceEndpoint), std::memory_order_release);
                EmitConnected();
            }
        }
    }
    co_await NextFrame();
    connecting_ = false;
}

void PeerTransport::EmitConnected() {
    if (!TwoPlayerEvents::Listening()) return;
    TwoPlayerEvents::Emit("connected", {{"service", fmt::format("{}:{}", serviceAddress, servicePort)},
                                        {"port", fmt::format("{}", localPort)}});
}

// ---- Socket ------------------------------------------------------------------------------------

bool PeerTransport::TryBind(int port, std::string& error) {
    if (port < (setup.systemPort ? 0 : 1) || port > 65535) {
        error = "not a port";
        return false;
    }
    std::weak_ptr<ReceiveSide> side = receive_;
    return network_->Open(Endpoint{0, static_cast<uint16_t>(port)},
                          [side](std::span<const char> datagram, const Endpoint& from) {
                              if (auto s = side.lock()) s->OnDatagram(datagram, from);
                          },
                          error);
}

bool PeerTransport::OpenSocket() {
    const int port = ReadPort();
    std::string error;
    if (TryBind(port, error)) {
        // The port the system picked is the one the service and the other phones must be told.
        if (port == 0)
            if (const auto bound = network_->LocalEndpoint()) localPort = bound->port;
        return false;
    }
    const bool busy = PortWasBusy(error);
    // A second copy of the game on this machine: it takes the next free port, unless the player
    // chose this one (then the player hears about it, below).
    const bool chosen = setup.portForRun > 0 || Prefs().HasKey(keys::kP2PPort.name);
    if (setup.nextFreePort && !chosen && port > 0 && port < 65535) {
        for (int next = port + 1; next <= port + kNextFreePortTries && next <= 65535; ++next) {
            if (!TryBind(next, error)) continue;
            localPort = next;
            Tell(TransportEvent::PortChosen, fmt::format("{}", next));
            return false;
        }
    }
    Log::Info("two-player port {}: {}", port, error);
    return busy;
}

void PeerTransport::Shutdown() {
    connected = false;
    network_->Close();   // stops and joins the receive thread, then closes the socket
    receive_->service.store(0, std::memory_order_release);
    // What arrived on the closed socket belongs to a connection that is gone.
    {
        std::lock_guard lock(receive_->serviceMutex);
        receive_->serviceInbox.Clear();
    }
    {
        std::lock_guard lock(receive_->peerMutex);
        receive_->peerArrivals.Clear();
    }
    Log::Debug("vexa p2p disconnect");
}

void PeerTransport::ServiceUnavailable() {
    serviceState = ServiceState::NotConnected;
    roomRequest_.clear();
    if (searchStep != SearchStep::Idle) {
        requestTimer = 0;
        searchStep = SearchStep::Idle;
        retryCount = 0;
    }
    connected = false;
    searching = false;
    ShowMessageBox(LocalizationService::Lookup("^service_404"), LocalizationService::Lookup("^error_title"));
}

void PeerTransport::ShowMessageBox(const std::string& text, const std::string& title) {
    TwoPlayerEvents::Emit("message", {{"title", title}, {"text", text}});
    GlobalHelper::ShowMessageBox(text, title, std::nullopt, 0);
}

void PeerTransport::ShowMessage(const std::string& text) {
    TwoPlayerEvents::Emit("message", {{"title", ""}, {"text", text}});
    GlobalHelper::ShowMessage(text);
}

// ---- Receive thread ----------------------------------------------------------------------------

// Runs on the receive thread: only the datagram-level checks, then one locked append.
void PeerTransport::ReceiveSide::OnDatagram(std::span<const char> datagram, const Endpoint& from) {
    const uint64_t serviceKey = service.load(std::memory_order_acquire);
    if (serviceKey != 0 && EndpointKey(from) == serviceKey) {
        const std::string_view text(datagram.data(), datagram.size());
        if (text.size() < 3 || !IsValidUtf8(text)) return;
        std::lock_guard lock(serviceMutex);
        serviceInbox.Append(text);
        return;
    }
    // A sealed datagram is opened on the main thread, which holds the peers' tokens.
    if (LooksSealed(datagram)) {
        std::lock_guard lock(peerMutex);
        peerArrivals.Append({datagram.data(), datagram.size()}, from, -1, kSealedArrival);
        return;
    }
    const auto message = VerifyPeerDatagram(keys, datagram);
    if (!message) return;
    std::lock_guard lock(peerMutex);
    peerArrivals.Append(*message, from);
}

// ---- Sending -----------------------------------------------------------------------------------

void PeerTransport::SendToService(std::string_view body) {
    if (!SocketOpen() || !serviceEndpoint) return;
    const ServiceRequestFields fields{matchMode, localAddress, localPort, body};
    const auto datagram = BuildServiceRequest(keys_, fields, E().random.Range(kMinNonce, kMaxNonce + 1));
    if (datagram) network_->Send(*serviceEndpoint, *datagram);
}

std::string PeerTransport::PeerCheckCode(std::string_view text) {
    const PeerTransport* net = Instance.get();
    if (net) return ts::PeerCheckCode(net->keys_, text);
    return ts::PeerCheckCode(setup.keys ? *setup.keys : WireKeys::FromSettings(DefaultBuildSettings()), text);
}

// The message goes out in the frame's network-out phase, so a handler that answers and changes the
// routing in the same frame sends with the routing it ends the frame with.
void PeerTransport::SendToPeer(std::string_view text, int target, std::string_view endpoint) {
    if (pendingCount_ >= kMaxPendingSends) return;
    if (pendingCount_ == pending_.size()) pending_.emplace_back();
    PendingSend& send = pending_[pendingCount_++];
    send.text.assign(text);
    send.target = target;
    send.endpoint.assign(endpoint);
    send.untilGot = false;
}

void PeerTransport::SendUntilGot(std::string_view text, int target, std::string_view endpoint) {
    const size_t before = pendingCount_;
    SendToPeer(text, target, endpoint);
    if (pendingCount_ > before) pending_[pendingCount_ - 1].untilGot = true;
}

void PeerTransport::ForgetRepeats(std::string_view code) {
    size_t kept = 0;
    for (size_t i = 0; i < repeatCount_; ++i)
        if (SplitPeerText(repeats_[i].text).code != code) std::swap(repeats_[kept++], repeats_[i]);
    repeatCount_ = kept;
}

void PeerTransport::SendCopy(const Endpoint& to, std::string_view text, bool untilGot) {
    SendDatagram(to, text);
    if (!untilGot) return;
    // A second copy of the same text to the same phone (a start seed sent twice, say) restarts
    // its repeats rather than doubling them.
    Repeat* slot = nullptr;
    for (size_t i = 0; i < repeatCount_ && !slot; ++i)
        if (repeats_[i].to == to && repeats_[i].text == text) slot = &repeats_[i];
    if (!slot) {
        if (repeatCount_ >= kMaxRepeats) return;   // far more than a match has in flight: sent once
        slot = &repeats_[repeatCount_++];
        slot->text.assign(text);
        slot->to = to;
    }
    slot->firstAt = E().time.Realtime();
    slot->sent = 1;
}

void PeerTransport::SendRepeats() {
    const double now = E().time.Realtime();
    for (size_t i = 0; i < repeatCount_;) {
        Repeat& r = repeats_[i];
        if (r.sent < kRepeats && now - r.firstAt >= kRepeatAfter[r.sent]) {
            SendDatagram(r.to, r.text);
            ++r.sent;
        }
        if (r.sent >= kRepeats) {   // the last copy went: a peer that sends no receipts has had its share
            std::swap(r, repeats_[--repeatCount_]);
            continue;
        }
        ++i;
    }
}

// A receipt: that phone needs no more copies of the text.
void PeerTransport::Got(const Endpoint& from, std::string_view text) {
    for (size_t i = 0; i < repeatCount_;) {
        if (repeats_[i].to == from && repeats_[i].text == text) {
            std::swap(repeats_[i], repeats_[--repeatCount_]);
            continue;
        }
        ++i;
    }
}

bool PeerTransport::IsCopy(const Endpoint& from, std::string_view text) {
    const double now = E().time.Realtime();
    const uint64_t key = EndpointKey(from);
    const uint32_t hash = HashText(text);
    for (const Taken& t : taken_)
        if (t.from == key && t.hash == hash && now - t.at < kCopyWindow) return true;
    taken_[takenNext_] = Taken{key, hash, now};
    takenNext_ = (takenNext_ + 1) % kTakenKept;
    return false;
}

void PeerTransport::SendQueuedPeerMessages() {
    for (size_t i = 0; i < pendingCount_; ++i) SendNow(pending_[i]);   // the slots keep their storage
    pendingCount_ = 0;
    SendRepeats();
    SendSealGreetings();
}

void PeerTransport::SendSealGreetings() {
    if (!SocketOpen()) return;
    const double now = E().time.Realtime();
    for (size_t i = 0; i < peers.size(); ++i) {
        PeerInfo& peer = peers[i];
        if (static_cast<int>(i) == myIndex || !peer.Present() || peer.sealed || peer.sealGreetingsSent >= kSealGreetings ||
            now - peer.sealGreetedAt < kSealGreetingGap)
            continue;
        ++peer.sealGreetingsSent;
        peer.sealGreetedAt = now;
        char datagram[kMaxDatagram];
        const size_t size = BuildPeerDatagram(keys_, BuildSealGreeting(sealGreeting_, sealToken_), datagram);
        if (size > 0) network_->Send(peerEndpoints[i], {datagram, size});
    }
}

// A peer that offered a token gets the message sealed under it as well (under each, when a forger
// offered others first); a sealed peer gets it sealed only; any other phone gets it plain.
void PeerTransport::SendDatagram(const Endpoint& to, std::string_view text) {
    char datagram[kMaxDatagram];
    const int index = PeerIndexOf(to);
    const PeerInfo* peer = index >= 0 ? &peers[static_cast<size_t>(index)] : nullptr;
    if (!peer || !peer->sealed) {
        const size_t size = BuildPeerDatagram(keys_, text, datagram);
        if (size > 0) network_->Send(to, {datagram, size});
    }
    if (!peer) return;
    if (peer->sealed) {
        const size_t size = BuildSealedDatagram(SealKeyOf(sealToken_, peer->sealToken), text, datagram);
        if (size > 0) network_->Send(to, {datagram, size});
        return;
    }
    for (int k = 0; k < peer->sealOfferCount; ++k) {
        const size_t size = BuildSealedDatagram(SealKeyOf(sealToken_, peer->sealOffers[k]), text, datagram);
        if (size > 0) network_->Send(to, {datagram, size});
    }
}

std::optional<std::string_view> PeerTransport::Unseal(PeerInfo& peer, std::string_view datagram) {
    if (peer.sealed) return VerifySealedDatagram(SealKeyOf(sealToken_, peer.sealToken), datagram);
    for (int k = 0; k < peer.sealOfferCount; ++k) {
        const auto message = VerifySealedDatagram(SealKeyOf(sealToken_, peer.sealOffers[k]), datagram);
        if (!message) continue;
        peer.sealed = true;   // from now on only sealed datagrams count from this phone
        peer.sealToken = peer.sealOffers[k];
        if (TwoPlayerEvents::Listening()) TwoPlayerEvents::Emit("sealed", {{"peer", peer.endpoint}});
        return message;
    }
    return std::nullopt;
}

void PeerTransport::TakeSealOffer(PeerInfo& peer, std::string_view message) {
    const PeerText text = SplitPeerText(message);
    if (peer.sealed || text.code != peer_code::kGreeting) return;
    const auto token = ParseSealGreeting(text.body);
    if (!token || peer.sealOfferCount >= PeerInfo::kSealOffers) return;
    for (int k = 0; k < peer.sealOfferCount; ++k)
        if (peer.sealOffers[k] == *token) return;
    peer.sealOffers[peer.sealOfferCount++] = *token;
}

void PeerTransport::SendNow(const PendingSend& send) {
    const int count = static_cast<int>(peers.size());
    if (send.target == -2) {
        if (send.endpoint.find(',') == std::string::npos) return;
        if (const auto to = ParseEndpointText(send.endpoint)) SendCopy(*to, send.text, send.untilGot);
        return;
    }
    if (!directToPeers) {
        if (hostIndex >= 0 && hostIndex < count) SendCopy(peerEndpoints[static_cast<size_t>(hostIndex)], send.text, send.untilGot);
        return;
    }
    if (send.target == -1) {
        for (int i = 0; i < count; ++i)
            if (i != myIndex && peers[static_cast<size_t>(i)].Present())
                SendCopy(peerEndpoints[static_cast<size_t>(i)], send.text, send.untilGot);
        return;
    }
    if (send.target >= 0 && send.target < count) SendCopy(peerEndpoints[static_cast<size_t>(send.target)], send.text, send.untilGot);
}


// ---- Frame step --------------------------------------------------------------------------------

void PeerTransport::NetworkIn() {
    clockSeconds = GlobalHelper::UnixSeconds();
    // The service and the other phones keep their clocks when this window loses the focus: a
    // search, countdown or match that stopped here would drop this phone or stall the others.
    E().time.keepRunningUnfocused = NeedsRealTime() && MatchFlags::PlayMode() > 0;
    TakePeerMessages();
    if (MatchFlags::PlayMode() == 1) DrainServiceInbox();   // service replies wait for two-player play
}

void PeerTransport::NetworkOut() { SendQueuedPeerMessages(); }

void PeerTransport::Update() {
    if (MatchFlags::PlayMode() != 1) return;
    RunSearchTimers();
    RunRoomRequestTimer();
    RunRoomHello();
}

void PeerTransport::Heard(PeerInfo& peer) {
    peer.lastHeard = clockSeconds;
    peer.heardAt = E().time.Realtime();
}

int PeerTransport::PeerIndexOf(const Endpoint& sender) const {
    for (size_t i = 0; i < peerEndpoints.size(); ++i)
        if (peerEndpoints[i] == sender) return static_cast<int>(i);
    return -1;
}

bool PeerTransport::AdmitsNewMember() const {
    return matchMode == 1 && MatchFlags::PlayMode() > 0 && isRoomOwner && MatchFlags::matchPhase == MatchPhase::Idle &&
           roomState == RoomState::Open && peers.size() < kMaxRoomMembers;
}

void PeerTransport::TakePeerMessages() {
    {
        std::lock_guard lock(receive_->peerMutex);
        peerBatch_.Swap(receive_->peerArrivals);
    }
    for (size_t i = 0; i < peerBatch_.Size(); ++i) {
        const MessageQueue::Entry& arrival = peerBatch_[i];
        std::string_view text = arrival.text;
        if (const int from = PeerIndexOf(arrival.from); arrival.kind == kSealedArrival || from >= 0) {
            // A sealed peer counts only sealed datagrams; a sealed one from anyone else is nothing.
            PeerInfo* sender = from >= 0 ? &peers[static_cast<size_t>(from)] : nullptr;
            if (arrival.kind == kSealedArrival) {
                const bool wasSealed = sender && sender->sealed;
                const auto opened = sender ? Unseal(*sender, text) : std::nullopt;
                if (!opened) {
                    ++droppedUnsealed_;
                    continue;
                }
                text = *opened;
                // The datagram that seals came with a plain copy, taken a moment ago.
                if (!wasSealed && HashText(text) == sender->lastPlainHash) continue;
            } else if (sender->sealed) {
                ++droppedUnsealed_;
                continue;
            } else {
                sender->lastPlainHash = HashText(text);
                TakeSealOffer(*sender, text);
            }
        }
        const PeerText message = SplitPeerText(text);
        if (message.code == peer_code::kGot) {   // a receipt is the transport's own: it joins nobody
            Got(arrival.from, message.body);
            if (const int heard = PeerIndexOf(arrival.from); heard >= 0) Heard(peers[static_cast<size_t>(heard)]);
            continue;
        }
        int index = PeerIndexOf(arrival.from);
        // A leave from a phone that is not listed is a late copy from one that went: it joins nobody.
        if (index < 0 && message.code != peer_code::kLeft && AdmitsNewMember()) {
            AddPeer(FormatEndpointText(arrival.from));
            index = PeerIndexOf(arrival.from);
            if (index >= 0) {
                Tell(TransportEvent::PeerAdmitted, {}, index);
                if (TwoPlayerEvents::Listening())
                    TwoPlayerEvents::Emit("room_member", {{"peer", fmt::format("{}", index)}, {"endpoint", peers[static_cast<size_t>(index)].endpoint}});
            }
        }
        if (index < 0) {
            if (message.code != peer_code::kLeft) AskForMatchNow();
            continue;
        }
        Heard(peers[static_cast<size_t>(index)]);
        if (TwoPlayerEvents::Listening() && message.code == peer_code::kGreeting)
            TwoPlayerEvents::Emit("greeting", {{"from", peers[static_cast<size_t>(index)].endpoint}});
        if (RepeatedUntilGot(text)) {
            SendDatagram(arrival.from, BuildGot(receiptText_, text));   // every copy: a receipt may be lost too
            if (CopiesAreOneMessage(text) && IsCopy(arrival.from, text)) continue;
        }
        Tell(TransportEvent::PeerMessage, text, index);
    }
    peerBatch_.Clear();
}

void PeerTransport::DrainServiceInbox() {
    {
        std::lock_guard lock(receive_->serviceMutex);
        serviceBatch_.Swap(receive_->serviceInbox);
    }
    for (size_t i = 0; i < serviceBatch_.Size(); ++i) {
        if (Instance.get() != this) break;
        const auto reply = SplitServiceReply(serviceBatch_[i].text);
        if (!reply) continue;
        bool endBatch = false;
        HandleServiceReply(reply->code, reply->body, endBatch);
        if (endBatch) break;   // a refusal drops the rest of the batch with it
    }
    serviceBatch_.Clear();
}

// ---- Port setting ------------------------------------------------------------------------------

int PeerTransport::ReadPort() const {
    if (setup.portForRun > 0) return setup.portForRun;
    if (setup.systemPort) return 0;
    return Prefs().GetInt(keys::kP2PPort.name, localPort);
}

void PeerTransport::ApplyPortText(const std::string& text) {
    // A port is 1..65535; a larger number would wrap into some other port when bound.
    int port = 0;
    bool whole = text.size() >= 3;
    for (const char c : text) {
        if (c < '0' || c > '9') whole = false;
        else if (port <= 65535) port = port * 10 + (c - '0');
    }
    if (!whole || port <= 0 || port > 65535) {
        ShowMessage(LocalizationService::Lookup("^port_must_unique", {std::to_string(localPort)}));
        return;
    }
    setup.portForRun = 0;   // the player's choice outlives a port given for the run
    setup.systemPort = false;
    Prefs().SetInt(keys::kP2PPort.name, port);
    Prefs().Flush();
    connected = false;
    Connect();
}

}  // namespace ts
