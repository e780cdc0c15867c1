#include "twoplayer/player_p2p_net.h"

#include "platform/engine/instance_rule.h"

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/store/key_value_store.h"
#include "services/match_flags.h"
#include "services/persisted_keys.h"
#include "twoplayer/vexa_p2p_net.h"

namespace ts {

void PlayerP2PNet::Awake() {
    ClaimInstance(Instance, *this, InstanceLifetime::Scene);
}

void PlayerP2PNet::Start() {
    if (lobbyPanel) lobbyPanel->SetActive(false);
    FillNameField();
}

void PlayerP2PNet::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void PlayerP2PNet::FillNameField() {
    TextField* field = nameField.get();
    if (!field) return;
    field->text = Prefs().GetString(keys::kP2PUserName.name, keys::kP2PUserName.missing);
    if (field->label) field->label->SetText(field->text);
}

void PlayerP2PNet::StartQuickMatch() {
    if (VexaP2PNet* net = VexaP2PNet::Instance.get()) {
        net->matchMode = 0;
        net->searching = true;
    }
    if (MatchFlags::chooseTwoPlayer) MatchFlags::chooseTwoPlayer();
    if (lobbyPanel) lobbyPanel->SetActive(true);
    if (waitingPanel) waitingPanel->SetActive(true);
}

void PlayerP2PNet::StartRoomMatch() {}

}  // namespace ts
