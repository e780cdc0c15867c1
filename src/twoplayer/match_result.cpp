// MatchSession at the end of a match: the others' end reports and scores, the standings, the
// margin rule, the end of the local attempt as a match end and the result display.
#include "twoplayer/match_session.h"

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "services/localization.h"
#include "services/localization_service.h"
#include "twoplayer/score_claims.h"
#include "twoplayer/two_player_events.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/peer_messages.h"

#include <fmt/format.h>

#include <algorithm>

namespace ts {
namespace {

constexpr int kPlayingBonus = 10000;     // peers still playing come before every peer that is out
constexpr float kResultBounce = 0.5f;
constexpr Color kWinnerYellow{1, 235.f / 255, 4.f / 255, 1};
constexpr Color kFailedRed{1, 0, 0, 1};
// Those out: smaller and greyed, but still legible over the night sky and the ball.
constexpr std::string_view kOutLineStart = "<size=30><color=#a9b3c6>";
constexpr std::string_view kOutLineEnd = "</color></size>";

int StandingKey(const PeerInfo& p) { return p.score + (p.InPlay() ? kPlayingBonus : 0); }

bool QuickDuel(const PeerTransport& net) { return net.matchMode == 0 && net.duelMode; }

}  // namespace

// ---- The others' reports -----------------------------------------------------------------------

void MatchSession::PeerEnded(int peerIndex, bool won) {
    PeerTransport* net = transport.get();
    PeerInfo* peer = Peer(peerIndex);
    // A report during this phone's countdown comes from a phone that began (and ended) the match
    // before it: it is kept, and the match's first frame rules on it (BeginPlay). Copies of the
    // last match's report are dropped before they get here, as copies of one taken.
    if (!net || !peer) return;
    if (Object* avatar = peer->avatar.get()) E().tweens.Kill(*avatar, !won);   // one who is out jumps to its last place
    // A phone that left stays gone: its end report may come after its leave.
    if (peer->Present()) peer->state = won ? PeerState::Won : PeerState::Out;
    if (TwoPlayerEvents::Listening())
        TwoPlayerEvents::Emit("peer_end", {{"peer", fmt::format("{}", peerIndex)}, {"result", won ? "win" : "out"}});
    if (matchPhase != MatchPhase::Running) {
        // After this phone's own end a room's winner is still named on its result; nothing else changes.
        if (won && matchPhase == MatchPhase::Idle && !QuickDuel(*net) && succeeded == 0 && resultText && resultText->object().ActiveSelf())
            ShowResultText(LocalizationService::Lookup("^winner") + " " + DisplayName(*peer), Color::White());
        return;
    }
    if (!QuickDuel(*net)) {
        if (won) {
            ShowResultText(LocalizationService::Lookup("^winner") + " " + DisplayName(*peer), Color::White());
            return;
        }
        RefreshStandings();
        if (NoOtherAlive()) {
            if (const PeerInfo* own = OwnPeer(); own && own->InPlay()) succeeded = 1;
            FinishMatch();
        }
        return;
    }
    succeeded = won ? 0 : 1;   // in a duel the first one out loses
    FinishMatch();
}

void MatchSession::ScoreReported(int peerIndex, std::string_view body) {
    PeerTransport* net = transport.get();
    PeerInfo* peer = Peer(peerIndex);
    if (!net || !peer) return;
    const auto score = JudgedScore(*peer, body);
    if (!score) return;
    opponentScore = *score;
    if (net->matchMode == 0 && opponentScoreText) opponentScoreText->SetText(fmt::format("{}", opponentScore));
    peer->score = opponentScore;
    if (TwoPlayerEvents::Listening())
        TwoPlayerEvents::Emit("peer_score", {{"peer", fmt::format("{}", peerIndex)}, {"score", fmt::format("{}", opponentScore)}});
    CheckScoreResult();
}

// A claim is taken only as far as play allows (score_claims.h); one refused is counted and
// logged, and changes nothing else.
std::optional<int> MatchSession::JudgedScore(PeerInfo& peer, std::string_view body) {
    const MatchPlay* play = MatchFlags::play;
    const auto claim = ParseScoreClaim(body);
    const double now = E().time.Realtime();
    // Before play there is nothing to have scored; the first claim counts from the start of play.
    const double since = peer.claimedAt >= 0 ? peer.claimedAt : (matchPhase == MatchPhase::Running ? playBeganAt_ : now);
    const auto rate = [play](int score) { return play ? play->FastestScoreRate(score) : 0.f; };
    const ClaimVerdict verdict = claim ? JudgeScoreClaim(*claim, peer.claimedScore, now - since, rate) : ClaimVerdict::Refused;
    if (verdict == ClaimVerdict::Taken) {
        peer.claimedScore = static_cast<int>(*claim);
        peer.claimedAt = now;
        return peer.claimedScore;
    }
    if (verdict == ClaimVerdict::Refused) {
        ++droppedClaims;
        if (droppedClaims <= kLoggedClaims)
            Log::Info("score claim from peer {} dropped: {}", peer.index,
                      claim ? fmt::format("{} after {} in {:.2f} s is more than play allows", *claim, peer.claimedScore, now - since)
                            : std::string("not a score"));
    }
    return std::nullopt;
}

// ---- Standings ---------------------------------------------------------------------------------

void MatchSession::RefreshStandings() {
    const PeerTransport* net = transport.get();
    if (!net) return;
    standings.assign(net->peers.begin(), net->peers.end());   // the entries keep their storage
    std::sort(standings.begin(), standings.end(), [](const PeerInfo& a, const PeerInfo& b) { return StandingKey(a) > StandingKey(b); });
    if (!standingsText) return;
    std::string& text = standingsScratch_;
    text.clear();
    for (const PeerInfo& p : standings) {
        if (!p.Present()) continue;
        const bool out = !p.InPlay();
        if (out) text += kOutLineStart;
        text += DisplayName(p);
        text += fmt::format(" ({})", p.score);
        // Shown only: who wins stays decided by the reports.
        if (p.index != net->myIndex && PeerTransport::clockSeconds - p.lastHeard >= kSilentSeconds) {
            text.push_back(' ');
            text.append(LocalizationService::Lookup("^disconnected"));
        }
        if (out) text += kOutLineEnd;
        text += '\n';
    }
    standingsText->SetText(text);
}

bool MatchSession::NoOtherAlive() const {
    const PeerTransport* net = transport.get();
    if (!net) return true;
    for (size_t i = 0; i < net->peers.size(); ++i)
        if (static_cast<int>(i) != net->myIndex && net->peers[i].InPlay()) return false;
    return true;
}

// ---- Scores and the margin rule ----------------------------------------------------------------

void MatchSession::ReportScore(int score, int n) {
    PeerTransport* net = transport.get();
    const MatchPlay* play = MatchFlags::play;
    if (!net || !play || play->TwoPlayerFlag() <= 0) return;
    net->SendToPeer(BuildScore(scratch_, score, n), -1);
    if (PeerInfo* own = OwnPeer()) own->score = score;
    CheckScoreResult();
}

void MatchSession::CheckScoreResult() {
    PeerTransport* net = transport.get();
    const MatchPlay* play = MatchFlags::play;
    if (!net || !play) return;
    const int s = play->LocalScore(), m = scoreMargin;
    // Scores decide only a running match: a countdown or a match already over has no result to give.
    const bool running = matchPhase == MatchPhase::Running;
    if (net->matchMode != 1 && net->duelMode) {
        if (!running) return;
        if (opponentScore > s + m) {
            succeeded = 0;
            FinishMatch();
        } else if (opponentScore < s - m) {
            succeeded = 1;
            FinishMatch();
        }
        return;
    }
    RefreshStandings();
    if (standings.empty() || !running) return;
    if (standings.front().score > s + m) {
        succeeded = 0;
        FinishMatch();
        return;
    }
    bool otherPlaying = false;
    for (const PeerInfo& entry : standings) {
        if (entry.index == net->myIndex) continue;
        if (entry.score < s - m - 2) {   // more than five points behind: out
            for (PeerInfo& peer : net->peers)
                if (peer.index == entry.index && peer.endpoint == entry.endpoint) peer.state = PeerState::Out;
            continue;
        }
        if (entry.InPlay()) otherPlaying = true;
    }
    if (otherPlaying) return;
    succeeded = 1;
    FinishMatch();
}

// ---- The end -----------------------------------------------------------------------------------

void MatchSession::FinishMatch() {
    PeerTransport* net = transport.get();
    MatchPlay* play = MatchFlags::play;
    if (!net || !play || play->ScreenGameState() <= 0 || net->roomState != RoomState::None || net->searching) return;
    if (!QuickDuel(*net)) {
        if (succeeded == 0 && NoOtherAlive()) succeeded = 1;
        CountMatch();
    }
    play->EndMatchAttempt();
}

// Room matches (and quick matches that are no duel) count once, however they ended: by the
// others' reports, by the margin rule, or by the own attempt's end.
void MatchSession::CountMatch() {
    if (counted_) return;
    counted_ = true;
    ++gamesPlayed;
    if (succeeded == 1) ++gamesWon;
}

void MatchSession::ShowResultText(std::string_view text, Color color) {
    Text* label = resultText.get();
    if (!label) return;
    label->object().SetActive(true);
    label->SetText(std::string(text));
    label->color = color;
}

void MatchSession::ShowMatchResult() {
    if (matchPhase == MatchPhase::Idle || matchPhase == MatchPhase::Verdict) return;
    PeerTransport* net = transport.get();
    if (net && !QuickDuel(*net) && succeeded == 0 && OthersInMatch() && NoOtherAlive()) succeeded = 1;   // the last one playing
    // An own end while everyone still playing has gone quiet: they may be gone, and a phone that
    // is gone must not win. The result waits until one of them is heard or the silence mark passes.
    if (!succeeded && OthersAllQuiet()) {
        matchPhase = MatchPhase::Verdict;
        verdictSince_ = E().time.Realtime();
        if (resultText) resultText->object().SetActive(false);
        return;
    }
    ShowResult();
}

void MatchSession::ShowResult() {
    matchPhase = MatchPhase::Idle;
    PeerTransport* net = transport.get();
    MatchPlay* play = MatchFlags::play;
    if (net && !QuickDuel(*net)) CountMatch();
    if (Text* label = resultText.get()) {
        Object& o = label->object();
        o.SetActive(true);
        E().tweens.Kill(o);
        o.transform.SetLocalScale({1, 1, 0});
    }
    if (succeeded) {
        ShowResultText(ToUpperInvariant(LocalizationService::Lookup("^winner")), kWinnerYellow);
        if (play) play->PlaySuccessSound();
        if (Text* label = resultText.get()) {
            label->object().transform.SetLocalScale({0, 0, 0});
            E().tweens.Scale(label->object(), {1, 1, 1}, kResultBounce).SetEase(Ease::OutBounce);
        }
    } else {
        if (PeerInfo* own = OwnPeer()) own->state = PeerState::Out;
        RefreshStandings();
        ShowResultText(ToUpperInvariant(LocalizationService::Lookup("^failed")), kFailedRed);
    }
    if (play) play->ShowMatchPanel();
    if (net) net->SendUntilGot(succeeded ? BuildWon(scratch_) : BuildOut(scratch_), -1);
    if (TwoPlayerEvents::Listening()) {
        const std::string place = fmt::format("{}", Place()), played = fmt::format("{}", gamesPlayed),
                          won = fmt::format("{}", gamesWon), dropped = fmt::format("{}", droppedClaims);
        if (droppedClaims == 0)
            TwoPlayerEvents::Emit("match_end", {{"result", succeeded ? "win" : "failed"}, {"place", place}, {"played", played}, {"won", won}});
        else   // a match with refused score claims says how many
            TwoPlayerEvents::Emit("match_end", {{"result", succeeded ? "win" : "failed"}, {"place", place}, {"played", played}, {"won", won}, {"claims_dropped", dropped}});
    }
}

int MatchSession::Place() const {
    if (succeeded) return 1;
    const PeerTransport* net = transport.get();
    int ahead = 0;   // those who outlast this phone
    if (net)
        for (size_t i = 0; i < net->peers.size(); ++i)
            if (static_cast<int>(i) != net->myIndex && net->peers[i].InPlay()) ++ahead;
    return ahead + 1;
}

}  // namespace ts
