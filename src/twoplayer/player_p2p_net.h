#pragma once
// PlayerP2PNet: the two-player mode of the main scene on top of VexaP2PNet: the name and port
// fields, the identities of the peer list, the inbox of verified peer messages, the lobbies and
// the match start. The match phase itself is MatchFlags::matchPhase, which the play code reads,
// and the play learns of two-player play through MatchFlags::chooseTwoPlayer.
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "services/static_state.h"
#include "twoplayer/message_queue.h"

#include <string>
#include <string_view>

namespace ts {

class Text;
class TextField;

class PlayerP2PNet : public Component {
public:
    struct Statics {
        Ref<PlayerP2PNet> Instance;
    };
    static inline StaticState<Statics> statics{"PlayerP2PNet"};
    static inline Ref<PlayerP2PNet>& Instance = statics.value.Instance;

    int succeeded = 0;                   // 1 when this phone won the match
    int gamesPlayed = 0, gamesWon = 0;   // room matches, shown on the result panel in room play
    int scoreMargin = 3;                 // a lead of scoreMargin + 1 wins a duel
    MessageQueue peerInbox{1024};        // verified peer messages with their peer index

    // Designer references.
    Ref<Object> lobbyPanel, waitingPanel;
    Ref<TextField> nameField, portField;
    Ref<Text> roomIdText, memberListText, joinRoomIdText, memberCountText;

    // Separators of any message (comma, "<", ">", "#", "&", "|", tab, line ends) become spaces.
    static std::string SanitizeName(std::string_view name);
    static int ReadPort();               // "P2PPort", default the transport's localPort
    void ApplyIdentity(std::string_view identity, int peerIndex);
    void QueuePeerMessage(std::string_view text, int peerIndex);
    std::string NameFieldText() const;
    std::string JoinRoomIdText() const;
    void ShowPort(int port);             // the port field shows it

    void FillNameField();                // the game-services name, else the saved one
    void StartQuickMatch();              // enters the quick-match lobby
    void StartRoomMatch();               // the owner starts the room's match

    void Awake() override;
    void Start() override;
    void Update() override;              // the inbox drain
    void OnDestroy() override;

private:
    void EndNameEdit(const std::string& text);
    void HandlePeerMessage(std::string_view text, int peerIndex);
};

}  // namespace ts
