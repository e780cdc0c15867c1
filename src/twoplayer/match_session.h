#pragma once
// MatchSession: the two-player mode of the main scene on top of PeerTransport: the name and port
// fields, the identities of the peer list, the inbox of verified peer messages, the lobbies, the
// match start with its countdown, the match itself (positions, avatars, standings) and its result.
// The match phase itself is MatchFlags::matchPhase, which the play code reads; everything the
// match needs of the play goes through MatchFlags::play (services/match_play.h), so this
// directory includes no gameplay header.
//
// Split by job: match_session.cpp (names, identities, the frame step and the inbox),
// match_start.cpp (lobbies, match starts, clock alignment, countdown, rematch),
// match_avatars.cpp (positions and avatars), match_result.cpp (end reports, standings, result).
#include "platform/engine/frame_phase.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "services/match_flags.h"
#include "services/static_state.h"
#include "twoplayer/message_queue.h"
#include "twoplayer/peer_info.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Text;
class TextField;
class PeerTransport;

class MatchSession : public Component {
public:
    struct Statics {
        Ref<MatchSession> Instance;
    };
    static inline StaticState<Statics> statics{"MatchSession"};
    static inline Ref<MatchSession>& Instance = statics.value.Instance;
    static inline MatchPhase& matchPhase = MatchFlags::matchPhase;

    static constexpr float kCountdown = 3;          // seconds from a match start to play
    static constexpr float kRematchWait = 2;        // seconds a rematch ask waits for its answer
    static constexpr float kPositionInterval = 0.05f;
    static constexpr float kMaxGlide = 0.5f;        // an avatar never glides longer than this
    static constexpr int kSilentSeconds = 10;       // a peer not heard from this long shows as disconnected

    int& succeeded = MatchFlags::succeeded;         // 1 when this phone won the match
    int gamesPlayed = 0, gamesWon = 0;              // room matches, shown on the result panel in room play
    int opponentScore = 0;                          // the duel opponent's last reported score
    int droppedClaims = 0;                          // score claims of this match refused as more than play allows
    static constexpr int kLoggedClaims = 8;         // refused claims of a match that get a log line
    float sendTimer = 0;
    int positionSeq = 0;
    float countdownLeft = 0;                        // seconds to play, while the countdown runs
    float rematchWaitLeft = 0;                      // seconds the rematch ask still waits
    double matchStartTime = 0;                      // engine clock at which the countdown ends, as the host sees it
    float clockSynced = 0;                          // 1 once a clock answer was applied in this match start
    int scoreMargin = 3;                            // a lead of scoreMargin + 1 wins a duel
    std::vector<PeerInfo> standings;                // a sorted copy of the peers
    // The transport this session runs on: the sibling component on the same object.
    Ref<PeerTransport> transport;

    // Designer references.
    Ref<Object> lobbyPanel, waitingPanel, roomStandingsPanel, duelPanel;
    Ref<Text> opponentScoreText, resultText, standingsText;
    Ref<TextField> nameField, portField;
    Ref<Text> roomIdText, memberListText, joinRoomIdText, memberCountText;
    Ref<Text> searchTimeText;                       // how long the quick-match search has run
    Ref<Text> opponentStatusText;                   // the duel opponent's connection, when silent
    Ref<Text> countdownText;                        // the seconds to the start

    // Names, port, identities (match_session.cpp).
    // Separators of any message (comma, "<", ">", "#", "&", "|", tab, line ends) become spaces.
    static std::string SanitizeName(std::string_view name);
    void ApplyIdentity(std::string_view identity, int peerIndex);
    std::string NameFieldText() const;
    std::string JoinRoomIdText() const;
    void ShowPort(int port);                        // the port field shows it
    void FillNameField();                           // the game-services name, else the saved one
    void SendIdentity(int target);                  // "003" with the own identity

    // Lobby and match start (match_start.cpp).
    void StartQuickMatch();                         // enters the quick-match lobby
    void BeginServiceMatch();                       // a match was found or a rematch agreed: greetings, countdown
    void ShowRoomLobby();
    void StartRoomMatch();                          // the owner starts the room's match
    void HostStartMatch();
    void GuestStartMatch();
    void ResetPeersForMatch();
    void QuickSyncTick();
    void AnnounceStick();
    void RoomClockRequest();
    void StartCountdown();
    void RunCountdown();                            // the frame step's countdown
    void BeginPlay();
    void RuleOnEarlyEnd();

    // Match play (match_avatars.cpp).
    void SendPosition();                            // the frame step's position sending
    void CreateAvatar(int peer, std::string_view body);   // "100"
    void MovePeer(int peer, std::string_view body);       // "120"
    static int ModelIdFor(int stickId);             // a stick model this game has, else 0
    Object* NameLayer() const { return nameLayer_.get(); }   // the canvas of the avatars' names, once made

    // Result (match_result.cpp).
    void PeerEnded(int peer, bool won);             // "099" / "098"
    void ScoreReported(int peer, std::string_view body);  // "110"
    std::optional<int> JudgedScore(PeerInfo& peer, std::string_view body);   // the claim, when taken
    void RefreshStandings();
    bool NoOtherAlive() const;
    void CheckScoreResult();
    void ReportScore(int score, int n);
    void FinishMatch();
    void ShowMatchResult();
    // Leaving (match_leaving.cpp): the player leaves the match or its lobby (the ✕, the menus);
    // the others are told, and no avatar stays behind the menus.
    void LeaveMatch();
    void RemoveAvatars();
    static constexpr double kQuietMark = 1;         // seconds without a message: an own end waits for the verdict
    static constexpr double kForfeitSilence = 4;    // seconds of silence in a running match: that phone forfeits
    int Place() const;                              // this phone's place in the match just ended

    // Rooms (match_rooms.cpp).
    void CreateRoom();
    void JoinRoom();
    void ShareRoom();
    void EnterRoom();                               // a guest takes its place in the room
    void ReopenRoom();                              // the owner opens the same room again
    void PeerLeft(int peer);                        // "-10"
    void ShowMemberList();                          // the owner's member list, when it changed

    void HandlePeerMessage(std::string_view text, int peerIndex);

    void Awake() override;
    void Start() override;
    void Update() override;                         // positions, countdown, liveness
    void NetworkIn();                               // the frame's peer messages, handled before its updates
    void FixedUpdate() override;                    // the one-shot timers
    void OnDestroy() override;

private:
    enum class TimerAction : uint8_t { QuickSync, AnnounceStick, SendStartSeed, SendRoomList, RoomClockRequest };
    struct Timer {
        float left = 0;
        TimerAction action = TimerAction::QuickSync;
    };
    static constexpr size_t kMaxTimers = 16;        // a match start sets five; stale ones run out within 2 s

    void EndNameEdit(const std::string& text);
    void After(float seconds, TimerAction action);
    void RunTimer(TimerAction action);
    void DrainEvents();
    void HandleEvent(const MessageQueue::Entry& event);
    void HandleNow(std::string_view text, int peerIndex);
    void AnswerClock(int peer, std::string_view body);
    void ApplyClock(std::string_view body);
    void Rematch(int peer, std::string_view body);
    void GuestSeed(int peer, std::string_view body);
    void JoinHello(int peer, std::string_view body);
    void ShowLiveness();                            // once a second: silent peers, the search time
    void EmitCountdown();
    void ShowResultText(std::string_view text, Color color);
    void ShowResult();
    void CountMatch();
    bool OthersInMatch() const;                     // another phone of the list was in this match
    bool OthersAllQuiet() const;                    // every other still playing has been quiet past kQuietMark
    double QuietFor(const PeerInfo& peer) const;    // seconds since it was heard, counted from the match's start
    void CheckSilence();                            // the frame step: forfeits, walkovers and a waiting verdict
    void SettleVerdict(bool won);
    PeerInfo* Peer(int index);
    PeerInfo* OwnPeer();
    double Clock() const;
    void ShowAvatarName(const PeerInfo& peer);      // the avatar's label follows a name that came late

    std::array<Timer, kMaxTimers> timers_{};
    size_t timerCount_ = 0;
    MessageQueue handling_{2048};                   // the transport's events being handled
    FramePhaseHook networkIn_;
    std::string scratch_;                           // reused message text
    std::string standingsScratch_;
    int shownCountdown_ = -1;
    int shownSecond_ = 0;
    double searchStart_ = -1;
    std::string lastStartSeed_;                     // the room seed this guest last started with
    bool counted_ = false;                          // this match counted in gamesPlayed
    double playBeganAt_ = 0;                        // real time of BeginPlay
    double verdictSince_ = 0;
    Ref<Object> nameLayer_;                         // made with the first avatar of the scene
};

}  // namespace ts
