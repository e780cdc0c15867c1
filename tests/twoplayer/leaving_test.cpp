// How a match ends for the phones that stay when another quits, leaves its room or goes silent,
// and what the players already out see of its end: each case here is one a player met.
#include "gameplay/score_manager.h"
#include "twoplayer/match_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ts::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

class LeavingTest : public MatchTest {
protected:
    size_t AvatarsShown() {
        size_t shown = 0;
        for (const Object* child : play().stickHolder->Children()) shown += child->IsAlive() && child->ActiveSelf() && child->name == "Avatar";
        return shown;
    }
    static bool PanelShownNow(PanelFlow id) { return MainController::Instance && MainController::Instance->currentPanel == id; }
    void Ended() { RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 6); }
};

// The ✕ of a duel tells the other phone, which wins however the scores stand; the quitter's
// avatar goes there and the other's goes here.
TEST_F(LeavingTest, AQuitInADuelIsToldAndTheOneWhoStaysWinsWithoutTheQuittersAvatar) {
    StartDuel();
    Receive("1003");
    ASSERT_EQ(AvatarsShown(), 1u);
    ASSERT_TRUE(Click("LeaveMatch"));
    Frames(1);
    const std::vector<std::string> told = Sent();
    EXPECT_THAT(told, Contains("0980")) << "the quitter is out";
    EXPECT_THAT(told, Contains("-10")) << "and gone";
    EXPECT_EQ(AvatarsShown(), 0u) << "no opponent stays behind the menus";

    struct Case {
        const char* name;
        std::vector<std::string> told;   // what the quitter's phone sent, in the order it arrives
    } cases[] = {{"in order", {"0980", "-10"}}, {"reordered", {"-10", "0980"}}, {"the leave alone", {"-10"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eventLines.clear();
        StartDuel();
        Receive("1003");
        ScoreManager::Instance->AddScore(4);
        Receive("1102,0");   // this phone leads 4 to 2: within the margin, nothing was decided
        for (const std::string& text : c.told) Receive(text);
        Ended();
        EXPECT_EQ(match().succeeded, 1);
        EXPECT_EQ(match().resultText->GetText(), Upper("^winner"));
        EXPECT_EQ(Events("event match_end result=win"), 1);
        EXPECT_EQ(Events("event match_end "), 1);
        EXPECT_FALSE(PeerA().avatar) << "the quitter's avatar went";
    }
}

TEST_F(LeavingTest, AnOpponentSilentPastTheMarkForfeitsAndAnOwnEndInItsSilenceWaitsForTheMark) {
    StartDuel();
    Receive("1003");
    Receive("1201_0_2_1_10_");
    const double heard = E().time.Realtime();
    Ended();
    EXPECT_EQ(match().succeeded, 1);
    EXPECT_EQ(match().resultText->GetText(), Upper("^winner"));
    EXPECT_LE(E().time.Realtime() - heard, 5.0);
    EXPECT_GE(E().time.Realtime() - heard, 2.0) << "a pause of a moment is no forfeit";

    // The own attempt ends while the opponent has been quiet: the result waits for the mark.
    StartDuel();
    Receive("1003");
    Receive("1201_0_2_1_10_");
    const double heard2 = E().time.Realtime();
    RunUntil([] { return false; }, 1.5f);
    play().FailAttempt();
    Frames(5);
    EXPECT_FALSE(match().resultText->object().ActiveSelf() && match().resultText->GetText() == Upper("^failed"))
        << "no defeat against a phone that may be gone";
    EXPECT_THAT(Sent(), Not(Contains("0980")));
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 4);
    EXPECT_NEAR(E().time.Realtime() - heard2, MatchSession::kForfeitSilence, 0.2) << "it waited for the mark, no longer";
    EXPECT_EQ(match().resultText->GetText(), Upper("^winner"));
    EXPECT_EQ(match().succeeded, 1);
    Frames(1);
    EXPECT_THAT(Sent(), Contains("0990"));

    // It waits, and the opponent is heard again: it was there, so the own end lost.
    StartDuel();
    Receive("1003");
    Receive("1201_0_2_1_10_");
    RunUntil([] { return false; }, 1.5f);
    play().FailAttempt();
    Frames(5);
    Receive("1202_0_2_2_11.5_");
    Frames(2);
    EXPECT_EQ(match().resultText->GetText(), Upper("^failed"));
    EXPECT_EQ(match().succeeded, 0);
    EXPECT_THAT(Sent(), Contains("0980"));
}

TEST_F(LeavingTest, AGuestLeavingARoomMatchLeavesTheLastOnePlayingTheWinnerAndTakesItsAvatar) {
    StartRoom();
    Receive("1003", kPeerA);
    Receive("1004", kPeerB);
    ASSERT_EQ(AvatarsShown(), 2u);
    Receive("0980", kPeerB);
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Running);
    Receive("-10", kPeerA);   // the other guest leaves mid-match: the owner is the last one playing
    Ended();
    EXPECT_EQ(match().succeeded, 1);
    EXPECT_THAT(eventLines, Contains("event match_end result=win place=1 played=1 won=1"));
    EXPECT_FALSE(PeerA().avatar) << "the leaver's avatar went with it";
    EXPECT_EQ(AvatarsShown(), 1u);
}

TEST_F(LeavingTest, APlayerAlreadyOutSeesWhoWonTheRoomMatchAndItsLossCountsAsPlayed) {
    StartRoom();
    play().FailAttempt();
    Ended();
    EXPECT_EQ(match().resultText->GetText(), Upper("^failed"));
    EXPECT_THAT(eventLines, Contains("event match_end result=failed place=3 played=1 won=0"));
    Receive("0980", kPeerB);
    Receive("0990", kPeerA);   // the winner's report comes after this phone's end
    EXPECT_EQ(match().resultText->GetText(), LocalizationService::Lookup("^winner") + " " + DisplayName(PeerA()));
    EXPECT_EQ(match().resultText->color.r, 1);
    EXPECT_EQ(match().resultText->color.g, 1);
    EXPECT_EQ(match().resultText->color.b, 1);
    EXPECT_EQ(match().succeeded, 0) << "nothing else changes";
    EXPECT_EQ(match().gamesPlayed, 1);
    EXPECT_EQ(match().gamesWon, 0);
    EXPECT_EQ(Events("event match_end "), 1);
    Receive("0990", kPeerA);   // a copy of it
    EXPECT_EQ(Events("event match_end "), 1);
}

TEST_F(LeavingTest, NoOpponentStaysBehindTheMenusAfterAMatchIsOver) {
    StartDuel();
    Receive("1003");
    Receive("0980");
    Ended();
    RunUntil([] { return PanelShownNow(PanelFlow::Result); }, 4);
    ASSERT_TRUE(PanelShownNow(PanelFlow::Result));
    EXPECT_EQ(AvatarsShown(), 1u) << "the result shows the match as it ended";
    ASSERT_TRUE(Click("ResultHome"));
    Frames(1);
    EXPECT_EQ(AvatarsShown(), 0u);
}

}  // namespace
}  // namespace ts::test
