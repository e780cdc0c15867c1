#pragma once
// PeerTransport: the network end of the two-player mode. One UDP socket for the room service and the
// other phones, its receive thread, the peer list with identities, the quick-match search and the
// room requests. Everything but the receive thread runs on the main thread, in frame steps.
#include "platform/engine/frame_phase.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/net/endpoint.h"
#include "platform/net/network.h"
#include "services/static_state.h"
#include "twoplayer/message_queue.h"
#include "twoplayer/peer_info.h"
#include "twoplayer/wire/wire_keys.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

// What this run of the game gives the transport; the scene's component takes it when created.
// Empty fields keep the build's values.
struct TwoPlayerSetup {
    std::function<std::shared_ptr<Network>()> makeNetwork;   // empty: real UDP
    std::optional<WireKeys> keys;                            // --secret-file; empty: the build's secret
    std::string serviceHost;                                 // --rooms HOST
    int servicePort = 0;                                     // --rooms HOST:PORT
    int portForRun = 0;                                      // --p2p-port: "P2PPort" for this run only
    // The desktop game on a machine where another copy holds the default port binds the next
    // free one, as long as the player never chose a port.
    bool nextFreePort = false;
    // Runs before each Connect when neither --rooms nor the setting names a service: the desktop
    // game starts its own on this machine (or finds another copy's) there.
    std::function<void()> startLocalService;
    float lookupSeconds = 5;                                 // the longest Connect waits for DNS
    // Where two-player play cannot run at all (a browser has no UDP): the key of the text the
    // two-player button shows instead of opening the lobby. Empty: it can.
    std::string unavailableKey;
};

// What the transport tells the match session, in the order it happened, through `events`: a
// checked peer message (with the sender's peer index), a sender admitted into the open room, and
// the service's answers that concern the match (their transport part already done).
enum class TransportEvent : uint8_t {
    PeerMessage,     // text: the message
    PeerAdmitted,    // peer: its new index
    MatchFound,      // "003"/"004": the peer list, indices and seed are set
    RoomCreated,     // "102": text: the room id; this phone is peer 0 of the open room
    RoomFound,       // "110": roomHostEndpoint is set
    PortChosen,      // the socket took another port than the setting's: text: the port
};

enum class ServiceState : int8_t { Refused = -1, NotConnected = 0, Reachable = 1 };
enum class RoomState : uint8_t {
    None = 0,
    Open = 1,        // the owner's room takes members
    Guest = 2,       // this guest waits in a room
    Starting = 10,   // the owner pressed start
};
enum class SearchStep : uint8_t { Idle = 0, Sent = 1, Queued = 2, Polling = 3 };   // the numbers are the "search step=" of the log

class PeerTransport : public Component {
public:
    struct Statics {
        Ref<PeerTransport> Instance;
        int clockSeconds = 0;                                // UnixSeconds at the start of each frame step
        TwoPlayerSetup setup;
    };
    static inline StaticState<Statics> statics{"PeerTransport"};
    static inline Ref<PeerTransport>& Instance = statics.value.Instance;
    static inline int& clockSeconds = statics.value.clockSeconds;
    static inline TwoPlayerSetup& setup = statics.value.setup;

    // Designer settings.
    int localPort = 12128;
    bool duelMode = true;
    std::string serviceHost;
    int servicePort = 40000;

    // Run-time state.
    ServiceState serviceState = ServiceState::NotConnected;
    bool connected = false;
    int matchMode = 0;               // 0 quick match, 1 room play
    bool directToPeers = false;
    int hostIndex = 0;
    int myIndex = 0;
    std::string matchSeed;
    RoomState roomState = RoomState::None;
    bool isRoomOwner = false;
    std::string lastRoomId;
    std::string roomHostEndpoint;
    bool searching = false;
    SearchStep searchStep = SearchStep::Idle;
    float requestTimer = 0;
    int retryCount = 0;
    int peerListDirty = 0;
    std::vector<PeerInfo> peers;
    std::vector<Endpoint> peerEndpoints;
    std::map<std::string, std::string> peerIdentities;   // endpoint text -> identity text
    std::string serviceAddress;
    std::string localAddress;
    std::optional<Endpoint> serviceEndpoint;

    // What happened on the wire since the match session last looked (it drains this in the
    // frame's network-in phase). Entries carry a TransportEvent as their kind.
    MessageQueue events{2048};
    // The own identity's name, as the player typed it; given by the match session.
    std::function<std::string()> ownName;

    // Connection.
    void Connect();                  // starts ConnectRoutine (a running one is replaced)
    Routine ConnectRoutine();
    bool OpenSocket();   // binds ReadPort (or a next free one); true when it failed with the port in use
    void Shutdown();
    void ServiceUnavailable();
    void SendToService(std::string_view body);
    void SendToPeer(std::string_view text, int target, std::string_view endpoint = {});
    // As SendToPeer, then again to each addressee until its receipt comes, or kRepeats times in all
    // over at most two seconds. The copies go to the endpoints the first one went to, so a leave
    // still reaches the room after the peer list was cleared.
    void SendUntilGot(std::string_view text, int target, std::string_view endpoint = {});
    void ForgetRepeats(std::string_view code);       // a new match: the last one's reports need no more copies
    size_t RepeatsPending() const { return repeatCount_; }
    static constexpr int kRepeats = 6;
    static constexpr double kRepeatAfter[kRepeats] = {0, 0.15, 0.35, 0.7, 1.2, 1.9};   // seconds after the first copy
    static std::string PeerCheckCode(std::string_view text);
    // The seal's greetings: to a listed peer not yet sealed, one every kSealGreetingGap seconds,
    // at most kSealGreetings times; a plain phone takes them for greetings.
    static constexpr int kSealGreetings = 16;
    static constexpr double kSealGreetingGap = 0.25;
    uint64_t SealToken() const { return sealToken_; }
    size_t DroppedUnsealed() const { return droppedUnsealed_; }
    bool SocketOpen() const { return network_ && network_->IsOpen(); }
    // Frames must follow the wall clock while this is true (a lookup pending, a socket open).
    bool NeedsRealTime() const { return connecting_ || SocketOpen(); }
    const WireKeys& Keys() const { return keys_; }
    Network& network() { return *network_; }

    // Peers.
    void AddPeer(std::string_view endpoint);
    void AddPeerList(std::string_view list);
    void ClearPeers();
    void RefreshPeerIdentity(int index);
    std::string LookupIdentity(const std::string& endpoint) const;
    void RememberIdentity(int index, std::string_view identity);
    bool ApplyIdentity(std::string_view identity, int peerIndex);   // false: not a usable identity
    bool HasPeers() const { return !peers.empty(); }
    PeerInfo* Peer(int index);                       // nullptr: no such peer
    int ReadPort() const;                            // "P2PPort", default localPort

    // Quick match and rooms: what of them is the transport's (the session does the rest).
    void StartSearch();
    // A room request ("100" create, "110" + id join) goes again every two seconds until the
    // service answers it, at most kMaxRoomRequests times in all: a lost request or answer would
    // leave the player in front of a room that never comes.
    void SendRoomRequest(std::string_view body);
    static constexpr int kMaxRoomRequests = 4;
    bool RoomRequestPending() const { return !roomRequest_.empty(); }
    void SendRoomList(int target);   // the owner's member list ("011"), or "000" while the room is closed
    bool TakeRoomList(int peer, std::string_view body);   // a guest takes the owner's list over; false: dropped
    void RunRoomHello();
    void OpenRoomAgain();                           // the owner's room takes members again
    bool EnterRoomPeers();                          // a guest's peer list on entering the room; true: a new room
    void RemovePeer(int index);                     // later peers move up; their index fields stay
    void ShowMessageBox(const std::string& text, const std::string& title);
    void ShowMessage(const std::string& text);

    // The player ended editing the port field.
    void ApplyPortText(const std::string& text);

    void Awake() override;
    void Update() override;          // the search timers and a waiting guest's hello
    // The engine's network phases: arrivals are taken in before the frame's updates, and what the
    // frame queued is sent before the frame is drawn.
    void NetworkIn();
    void NetworkOut();
    void OnDestroy() override;
    void OnApplicationQuit() override { Shutdown(); }

    // Parts of the frame step, in their order; tests and benchmarks may run them one by one.
    void SendQueuedPeerMessages();
    void TakePeerMessages();
    void RunSearchTimers();
    void RunRoomRequestTimer();
    void DrainServiceInbox();

private:
    // What the receive thread shares with the main thread: the immutable keys, the service
    // endpoint (set before the first request) and one locked queue per hand-over.
    struct ReceiveSide {
        explicit ReceiveSide(WireKeys k) : keys(std::move(k)) {}
        WireKeys keys;
        std::atomic<uint64_t> service{0};   // address << 16 | port; 0 matches no sender
        std::mutex serviceMutex;
        MessageQueue serviceInbox{256};
        std::mutex peerMutex;
        MessageQueue peerArrivals{1024};
        void OnDatagram(std::span<const char> datagram, const Endpoint& from);
    };
    struct PendingSend {
        std::string text;
        int target = 0;
        std::string endpoint;
        bool untilGot = false;
    };
    // A message that goes out again until its receipt comes.
    struct Repeat {
        std::string text;
        Endpoint to;
        double firstAt = 0;
        int sent = 0;
    };
    // A message of a kind whose copies are one, taken lately: its copies are dropped.
    struct Taken {
        uint64_t from = 0;
        uint32_t hash = 0;
        double at = -1e9;
    };
    static constexpr size_t kMaxRepeats = 64;
    static constexpr size_t kTakenKept = 64;
    static constexpr double kCopyWindow = 2.5;   // seconds: longer than the repeats last

    void HandleServiceReply(std::string_view code, std::string_view body, bool& endBatch);
    void MatchFound(std::string_view code, std::string_view body);
    void RoomCreated(std::string_view body);
    void SendDatagram(const Endpoint& to, std::string_view text);
    void SendSealGreetings();
    // A sealed arrival opened with the sender's token (or one it offered): the message, or empty.
    std::optional<std::string_view> Unseal(PeerInfo& peer, std::string_view datagram);
    void TakeSealOffer(PeerInfo& peer, std::string_view message);
    void SendCopy(const Endpoint& to, std::string_view text, bool untilGot);
    void SendRepeats();
    void Got(const Endpoint& from, std::string_view text);
    bool IsCopy(const Endpoint& from, std::string_view text);   // true: a copy of one taken lately; drop it
    void SendNow(const PendingSend& send);
    int PeerIndexOf(const Endpoint& sender) const;
    void Heard(PeerInfo& peer);
    bool AdmitsNewMember() const;
    bool TryBind(int port, std::string& error);
    void EmitConnected();
    void Tell(TransportEvent kind, std::string_view text = {}, int peer = -1) { events.Append(text, {}, peer, static_cast<int>(kind)); }

    WireKeys keys_{std::string(), 0};
    std::shared_ptr<Network> network_;
    std::shared_ptr<ReceiveSide> receive_;
    RoutineId connectRoutine_;
    bool connecting_ = false;
    bool runsLocalService_ = false;   // no service was named: the local one is used
    MessageQueue serviceBatch_{256};   // the frame loop's side of the service hand-over
    MessageQueue peerBatch_{1024};     // and of the peer hand-over
    std::vector<PendingSend> pending_;
    size_t pendingCount_ = 0;
    std::string roomText_;             // reused for the room's messages
    std::string datagramText_;         // reused: building a message allocates nothing once grown
    FramePhaseHook networkIn_, networkOut_;
    std::array<Repeat, kMaxRepeats> repeats_{};
    size_t repeatCount_ = 0;
    std::array<Taken, kTakenKept> taken_{};
    size_t takenNext_ = 0;
    std::string receiptText_;
    std::string roomRequest_;          // the room request waiting for its answer; empty: none
    uint64_t sealToken_ = 0;           // this phone's, drawn once per component
    size_t droppedUnsealed_ = 0;       // plain or badly sealed datagrams from sealed peers
    std::string sealGreeting_;
    float roomRequestTimer_ = 0;
    int roomRequestsSent_ = 0;
};

}  // namespace ts
