#pragma once
// PlayerP2PNet: the two-player mode of the main scene on top of VexaP2PNet: the name field, the
// lobbies and the match start. This is its first shape: the fields and operations the main
// scene's panels use. The match phase itself is MatchFlags::matchPhase, which the play code reads,
// and the play learns of two-player play through MatchFlags::chooseTwoPlayer.
#include "platform/engine/object.h"
#include "platform/engine/ref.h"

#include <string>

namespace ts {

class Text;
class TextField;

class PlayerP2PNet : public Component {
public:
    static inline Ref<PlayerP2PNet> Instance;
    static void ResetStatics() { Instance = nullptr; }

    int succeeded = 0;                   // 1 when this phone won the match
    int gamesPlayed = 0, gamesWon = 0;   // room matches, shown on the result panel in room play
    int scoreMargin = 3;                 // a lead of scoreMargin + 1 wins a duel

    // Designer references.
    Ref<Object> lobbyPanel, waitingPanel;
    Ref<TextField> nameField;
    Ref<Text> joinRoomIdText;

    void FillNameField();                // the saved player name
    void StartQuickMatch();              // enters the quick-match lobby
    void StartRoomMatch();               // the owner starts the room's match

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace ts
