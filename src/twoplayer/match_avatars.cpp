// MatchSession while a match runs: the own position stream and the other players' avatars.
#include "twoplayer/match_session.h"

#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "services/global_game_helper.h"
#include "services/resource_paths.h"
#include "twoplayer/avatar_name_tag.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_messages.h"
#include "twoplayer/wire/wire_numbers.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace ts {
namespace {

constexpr float kAvatarSpeed = 5;        // the run animation of a stick in play
constexpr float kAvatarAlpha = 0.6f;     // the others' sticks are see-through, so a player tells them from their own

// Nothing of an avatar takes part in contacts: it only shows where the other stick is.
void RemoveColliders(Object& root) {
    std::vector<Collider*> colliders;
    root.GetAll(colliders, true);
    for (Collider* c : colliders) root.world().Destroy(c);
}

void MakeSeeThrough(Object& root) {
    std::vector<MeshRenderer*> renderers;
    root.GetAll(renderers, true);
    for (MeshRenderer* r : renderers) {
        if (!r->material) continue;
        Material& m = r->OwnMaterial();
        m.color.a *= kAvatarAlpha;
        m.transparent = true;
    }
}

}  // namespace

int MatchSession::ModelIdFor(int stickId) {
    return stickId >= 0 && stickId < GlobalGameHelper::StickCount ? stickId : 0;
}

void MatchSession::SendPosition() {
    if (sendTimer > 0) {
        sendTimer -= E().time.Delta();
        return;
    }
    const MatchPlay* play = MatchFlags::play;
    PeerTransport* net = transport.get();
    Object* stick = play ? play->Stick() : nullptr;
    if (matchPhase != MatchPhase::Running || !net || !stick || play->ScreenGameState() != 1) return;
    ++positionSeq;
    const Vec3 at = stick->transform.LocalPosition();
    const float yaw = stick->transform.LocalEulerAngles().y;
    const PeerPosition p{at.x, yaw, at.z, positionSeq, static_cast<float>(Clock())};
    net->SendToPeer(BuildPosition(scratch_, p), -1);
    sendTimer += kPositionInterval;
}

void MatchSession::CreateAvatar(int peerIndex, std::string_view body) {
    PeerInfo* peer = Peer(peerIndex);
    const MatchPlay* play = MatchFlags::play;
    if (!peer || peer->avatar || !play || !play->StickHolder()) return;
    // Any whole number names a stick; one this game does not have shows the first model.
    const auto id = ParseInt(body, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!id) return;
    World& world = play->StickHolder()->world();
    Object* avatar = world.Instantiate(play->AvatarTemplate(), play->StickHolder());
    if (!avatar) return;
    RemoveColliders(*avatar);
    if (Object* holder = avatar->Child(0)) {
        if (Object* model = world.Instantiate(E().resources.LoadPrefab(paths::StickTemplate(ModelIdFor(*id))), holder)) {
            RemoveColliders(*model);
            if (auto* animator = model->GetInChildren<Animator>(true)) animator->applyRootMotion = false;
        }
    }
    if (Object* body = avatar->FindChild("Body"))
        if (Object* rig = body->Child(0))
            if (auto* animator = rig->Get<Animator>()) animator->SetFloat("Speed_f", kAvatarSpeed);
    MakeSeeThrough(*avatar);
    avatar->transform.SetLocalPosition({0, 0, 0});
    if (!nameLayer_) nameLayer_ = &AvatarNameTag::MakeLayer(world);
    AvatarNameTag::Attach(*avatar, *nameLayer_, DisplayName(*peer));
    peer->avatar = avatar;
}

void MatchSession::ShowAvatarName(const PeerInfo& peer) {
    if (Object* avatar = peer.avatar.get())
        if (auto* tag = avatar->Get<AvatarNameTag>()) tag->SetName(DisplayName(peer));
}

void MatchSession::MovePeer(int peerIndex, std::string_view body) {
    PeerInfo* peer = Peer(peerIndex);
    PeerTransport* net = transport.get();
    if (!peer || !net) return;
    Object* avatar = peer->avatar.get();
    if (!avatar) {   // positions wait for the avatar; its stick id is asked for
        net->SendToPeer(BuildStickAsk(scratch_), peerIndex);
        return;
    }
    const auto p = ParsePosition(body);
    if (!p || p->seq <= peer->lastSeq) return;   // malformed, late or repeated
    const float previous = peer->lastTime;
    if (peer->lastSeq == 0 && TwoPlayerEvents::Listening()) TwoPlayerEvents::Emit("peer_moves", {{"peer", fmt::format("{}", peerIndex)}});
    peer->lastSeq = p->seq;
    peer->lastTime = p->time;
    E().tweens.Kill(*avatar);
    const Vec3 to{p->x, 0, p->z};
    const Vec3 turn{0, p->yaw, 0};
    if (previous <= 0 || peer->state != PeerState::Playing) {
        avatar->transform.SetLocalPosition(to);
        avatar->transform.SetLocalEulerAngles(turn);
        return;
    }
    // The sender's time between its two messages, never negative nor long.
    const float glide = std::clamp(p->time - previous, 0.f, kMaxGlide);
    E().tweens.LocalMove(*avatar, to, glide);
    E().tweens.LocalRotate(*avatar, turn, glide);
}

}  // namespace ts
