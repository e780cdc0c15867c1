// The messages a match cannot do without go out again until the other phone's receipt comes (or
// six times over at most two seconds, for a phone that sends none), and a phone that gets copies
// of one takes it once: never a second result, a stuck phase, a second avatar or a count off by one.
#include "twoplayer/match_fixture.h"
#include "twoplayer/wire/peer_datagram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ts::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

class DeliveryTest : public MatchTest {
protected:
    struct Copy {
        std::string text;
        double at;
    };
    // The peer texts sent to `to` over the next `seconds`, with the real time each left at.
    std::vector<Copy> SentOver(float seconds, const Endpoint& to = kPeerA) {
        std::vector<Copy> copies;
        const double end = E().time.Realtime() + seconds;
        while (E().time.Realtime() < end) {
            Frames(1);
            for (const auto& s : PeerSends())
                if (s.to == to) copies.push_back({s.datagram.substr(6), E().time.Realtime()});
        }
        return copies;
    }
    static int Count(const std::vector<Copy>& copies, const std::string& text) {
        return static_cast<int>(std::count_if(copies.begin(), copies.end(), [&](const Copy& c) { return c.text == text; }));
    }
    // Copies of one message arrive, each a frame apart.
    void Copies(const std::string& text, int n, const Endpoint& from = kPeerA) {
        for (int i = 0; i < n; ++i) Receive(text, from);
    }
};

TEST_F(DeliveryTest, EachMessageAMatchNeedsGoesAgainUntilItsReceiptAndPositionsGoOnce) {
    for (const std::string text : {"200777", "0980", "0990", "190A", "1904242", "-10"}) {
        SCOPED_TRACE(text);
        Peers(1);
        net().SendUntilGot(text, 1);
        const auto unanswered = SentOver(2.5f);
        ASSERT_EQ(Count(unanswered, text), PeerTransport::kRepeats) << "a phone that sends no receipt gets a bounded number";
        double first = -1, last = -1;
        for (const Copy& c : unanswered)
            if (c.text == text) (first < 0 ? first : last) = c.at;
        EXPECT_LE(last - first, 2.0);
        EXPECT_EQ(net().RepeatsPending(), 0u);

        net().SendUntilGot(text, 1);
        Frames(1);
        FromPeer("097" + text + "x", kPeerA);   // the receipt of another text stops nothing
        FromPeer("097" + text, kPeerA);
        const auto answered = SentOver(2.5f);
        EXPECT_LE(Count(answered, text), 1) << "the receipt stopped the copies";
        EXPECT_EQ(net().RepeatsPending(), 0u);
    }
    Peers(1);
    net().SendToPeer("1201_0_2_1_10_", 1);
    EXPECT_EQ(Count(SentOver(2.5f), "1201_0_2_1_10_"), 1);
}

TEST_F(DeliveryTest, ALeaveStillReachesTheRoomAfterThePeerListWasCleared) {
    Peers(1);
    net().SendUntilGot("-10", 1);
    Frames(1);
    net().ClearPeers();   // the leaver searches for a quick match at once
    EXPECT_GE(Count(SentOver(2.5f), "-10"), PeerTransport::kRepeats - 1);
}

// Every copy is answered with a receipt (the first receipt may be lost), and the copies are one
// message however many arrive.
TEST_F(DeliveryTest, CopiesOfOneMessageAreTakenOnceAndEachIsAnswered) {
    StartDuel();
    Copies("0980", 3);
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 2);
    Frames(2);
    EXPECT_EQ(Events("event match_end "), 1);
    EXPECT_EQ(Events("event peer_end peer=1 result=out"), 1);
    EXPECT_EQ(match().succeeded, 1);

    StartRoom();
    Copies("0980", 3, kPeerA);
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Running) << "one of two others is out";
    Copies("0980", 2, kPeerB);
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 2);
    EXPECT_EQ(match().gamesPlayed, 1);
    EXPECT_EQ(match().gamesWon, 1);
    EXPECT_EQ(Events("event match_end "), 2);
}

TEST_F(DeliveryTest, CopiesAreAnsweredWithAReceiptEachAndPositionsWithNone) {
    StartDuel();
    Sent();
    FromPeer("0980", kPeerA);
    Frames(1);
    FromPeer("0980", kPeerA);
    Frames(1);
    FromPeer("1201_0_2_1_10_", kPeerA);
    Frames(1);
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "0970980"), 2);
    for (const std::string& t : sent) EXPECT_NE(t, "0971201_0_2_1_10_");
}

TEST_F(DeliveryTest, ARoomStartSeedTakenOnceStartsOneMatchAndALateCopyNone) {
    net().roomHostEndpoint = "10.0.0.7,12128";
    match().EnterRoom();
    Copies("200777", 3);
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Countdown);
    EXPECT_EQ(Events("event countdown remaining=3"), 1);
    RunToPlay();
    EXPECT_EQ(Events("event match_start "), 1);
    play().FailAttempt();
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 2);
    RunUntil([this] { return main().startAllowed > 0; }, 3);
    match().EnterRoom();   // play again: back in the owner's lobby
    Receive("200777");     // a copy that took the long way
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Idle);
    Receive("200778");     // the owner's next match
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Countdown);
}

TEST_F(DeliveryTest, CopiesOfARematchAskOrSeedStartOneRematch) {
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "guest");
        StartDuel();
        Receive("0980");
        RunUntil([this] { return MatchFlags::matchPhase == MatchPhase::Idle && main().startAllowed > 0; }, 4);
        net().myIndex = host ? 0 : 1;
        match().StartQuickMatch();
        ASSERT_EQ(MatchFlags::matchPhase, MatchPhase::RematchWait);
        const Endpoint other = host ? kPeerA : Endpoint{0x0A000005u, 12128};
        eventLines.clear();
        Copies(host ? "190A" : "1904242", 3, other);
        EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Countdown);
        EXPECT_EQ(Events("event rematch "), 1);
        EXPECT_EQ(Events("event match_found "), 1);
        net().myIndex = 0;
    }
}

// Messages that are dropped, from whom they are dropped, and what stays as it was.
TEST_F(DeliveryTest, MessagesFromTheWrongPhoneOrTheWrongMomentChangeNothing) {
    // A "200" from a guest, to a guest and to the owner.
    net().roomHostEndpoint = "10.0.0.7,12128";
    match().EnterRoom();
    net().AddPeer("10.0.0.8,13000");
    Receive("200555", kPeerB);
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Idle);
    Peers(2);
    net().matchMode = 1;
    net().isRoomOwner = true;
    net().roomState = RoomState::Open;
    Receive("200555", kPeerA);
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Idle);

    // A leave's copies from a member that went: it is not taken in again, nor is another member removed.
    Copies("-10", 3, kPeerA);
    ASSERT_EQ(net().peers.size(), 2u);
    EXPECT_EQ(net().peers[1].endpoint, "10.0.0.8,13000");
    EXPECT_EQ(Events("event peer_left "), 1);
    EXPECT_EQ(Events("event room_member "), 0);

    // A duel whose opponent began before this phone and ended while it counted down: that end
    // rules, so both phones show the same result.
    for (const bool theyWon : {true, false}) {
        SCOPED_TRACE(theyWon ? "they won" : "they were out");
        Peers(1);
        net().matchMode = 0;
        MatchFlags::matchPhase = MatchPhase::Idle;
        main().gameState = GameState::Over;
        net().matchSeed = theyWon ? "99" : "98";
        match().BeginServiceMatch();
        Receive(theyWon ? "0990" : "0980");
        RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 6);
        EXPECT_EQ(match().succeeded, theyWon ? 0 : 1);
        RunUntil([this] { return main().startAllowed > 0; }, 3);
    }
    Peers(1);
    net().matchMode = 0;
    main().gameState = GameState::Over;
    net().matchSeed = "97";
    match().BeginServiceMatch();
    RunToPlay();

    // A rematch ask after the wait and a quit from an index that is not there.
    match().HandlePeerMessage("190A", 1);
    match().HandlePeerMessage("-10", 7);
    match().HandlePeerMessage("0980", 7);
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Running);
    EXPECT_THAT(Sent(), Not(Contains("190A")));
}

}  // namespace
}  // namespace ts::test
