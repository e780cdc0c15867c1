// The quick-match search and the service's replies, on a recording network: what goes out when,
// what each reply does, and what a bad reply cannot do.
#include "services/match_flags.h"
#include "gameplay/player_controller.h"
#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "services/localization_service.h"
#include "twoplayer/match_session.h"
#include "twoplayer/two_player_fixture.h"
#include "twoplayer/peer_transport.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace ts::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An entry of Messages() is the title, a bar and the text. This one serves for silence, refusals
// and bad answers alike, so tests that must tell those apart also look at serviceState or
// searchStep.
constexpr const char* k404 = "Error|Service is 404!";

// Each test starts connected and in two-player play. RequestBodies() hands over what was sent
// since its last call and forgets it, while Messages() keeps growing until eventLines is cleared,
// so the order of these calls matters in the tests below.
class SearchTest : public TwoPlayerTest {
protected:
    void SetUp() override {
        TwoPlayerTest::SetUp();
        ASSERT_TRUE(ConnectNow());
        EnterTwoPlayer();
        // Called only to throw away what connecting sent, so that the first body a test reads is
        // its own.
        RequestBodies();
    }
    // The first "000" goes out within the press itself, before any frame runs. A test that wants
    // only later requests therefore empties the list right after this call.
    void StartSearching() {
        match().StartQuickMatch();
        ASSERT_TRUE(net().searching);
    }
};

TEST_F(SearchTest, AnUnansweredSearchIsRepeatedFourTimesThenTheServiceCountsAsGone) {
    StartSearching();
    std::vector<double> sentAt;
    const double start = engine().time.Elapsed();
    // Twelve seconds of frames at most, two more than the search should last, so a search that
    // never gives up fails the checks below instead of hanging.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        for (const std::string& body : RequestBodies()) {
            EXPECT_EQ(body, "000");
            sentAt.push_back(engine().time.Elapsed() - start);
        }
        // Leaving before the next frame keeps the clock at the moment the message came up, which
        // the ten-second check after the loop relies on.
        if (!Messages().empty()) break;
        game().Frame();
    }
    // The first request and four repeats, at about 0, 2, 4, 6 and 8 seconds. The fifth is given
    // its two seconds as well, hence the end near 10.
    ASSERT_EQ(sentAt.size(), 5u);
    for (size_t i = 0; i < sentAt.size(); ++i) EXPECT_NEAR(sentAt[i], 2.0 * static_cast<double>(i), 0.25) << i;   // a frame more per round
    EXPECT_THAT(Messages(), ElementsAre(k404));
    EXPECT_NEAR(engine().time.Elapsed() - start, 10, 0.3);
    EXPECT_EQ(net().serviceState, ServiceState::NotConnected);
    EXPECT_FALSE(net().searching);
    EXPECT_FALSE(net().connected);
}

TEST_F(SearchTest, QueuedSearchAcknowledgesRepeatsTheAckAndGivesUpTheSameWay) {
    StartSearching();
    FromService("001");
    Frames(1);
    EXPECT_THAT(RequestBodies(), ElementsAre("000", "001A"));
    EXPECT_EQ(net().searchStep, SearchStep::Queued);
    FromService("001");   // a second "001" in step 2 sends nothing
    Frames(1);
    EXPECT_THAT(RequestBodies(), IsEmpty());
    int acks = 0;
    for (int frame = 0; frame < 60 * 11 && Messages().empty(); ++frame) {
        game().Frame();
        const auto bodies = RequestBodies();
        acks += static_cast<int>(std::count(bodies.begin(), bodies.end(), "001A"));
    }
    // The first "001A" was already taken out by the check above, so these four are repeats alone:
    // five in all, as with the unanswered "000".
    EXPECT_EQ(acks, 4);
    EXPECT_THAT(Messages(), ElementsAre(k404));
    EXPECT_EQ(net().searchStep, SearchStep::Idle);
}

TEST_F(SearchTest, PollingStepAsksEveryTwoSecondsWithoutLimit) {
    StartSearching();
    FromService("002");
    Frames(1);
    RequestBodies();
    EXPECT_EQ(net().searchStep, SearchStep::Polling);
    game().Seconds(20.5f);
    const auto polls = RequestBodies();
    // 20.5 seconds hold ten polls two seconds apart, and nine allows for drift. Either number is
    // well past the five requests after which an unanswered search gives up.
    EXPECT_GE(polls.size(), 9u);
    EXPECT_TRUE(std::all_of(polls.begin(), polls.end(), [](const std::string& b) { return b == "000"; }));
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SearchTest, ARefusalEndsTheBatchAndDropsWhatCameAfterIt) {
    StartSearching();
    RequestBodies();
    // All three replies are waiting before the frame runs, so they are handled as one batch: the
    // first is still acknowledged, the second ends the search and the third is never acted on.
    FromService("001");
    FromService("-98");
    FromService("002");
    Frames(1);
    EXPECT_THAT(RequestBodies(), ElementsAre("001A"));
    EXPECT_THAT(Messages(), ElementsAre(k404));
    EXPECT_EQ(net().searchStep, SearchStep::Idle);   // "002" would have made it 3
    EXPECT_EQ(net().serviceState, ServiceState::NotConnected);
}

TEST_F(SearchTest, RateRefusalKeepsConnectFromRetryingUntilTheNextAction) {
    StartSearching();
    FromService("-99");
    FromService("001");
    Frames(1);
    // Unlike "-98", which leaves NotConnected, "-99" leaves a state of its own and keeps connected
    // set.
    EXPECT_EQ(net().serviceState, ServiceState::Refused);
    EXPECT_TRUE(net().connected);
    EXPECT_THAT(Messages(), ElementsAre(k404));
    match().StartQuickMatch();   // the next two-player action resets both
    EXPECT_EQ(net().serviceState, ServiceState::NotConnected);
    EXPECT_FALSE(net().connected);
    // The message from the refusal is still in the list, so two means that the new press added
    // exactly one.
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(SearchTest, RepliesWaitWhileTwoPlayerPlayIsOffAndAreHandledInOrderAfterwards) {
    StartSearching();
    RequestBodies();
    play().isTwoPlayer = 0;
    FromService("001");
    FromService("002");
    Frames(10);
    EXPECT_THAT(RequestBodies(), IsEmpty());
    EXPECT_EQ(net().searchStep, SearchStep::Sent);
    play().isTwoPlayer = 1;
    Frames(1);
    // One frame handles both held replies: "001" brings the acknowledgement and "002" then moves
    // the search on to Polling. Had the replies been lost while play was off, the step would still
    // be Sent.
    EXPECT_THAT(RequestBodies(), ElementsAre("001A"));
    EXPECT_EQ(net().searchStep, SearchStep::Polling);
}

// ---- "003" / "004" -------------------------------------------------------------------------------

TEST_F(SearchTest, MatchFoundFillsThePeerListAndOnlyTheDirectKindRoutesToPeersAtOnce) {
    for (const char* code : {"003", "004"}) {
        SCOPED_TRACE(code);
        net().ClearPeers();   // with a duel opponent heard from just now, the press would ask for a rematch
        StartSearching();
        MatchFlags::matchPhase = MatchPhase::Countdown;   // a countdown runs: the match start does not take over here
        // After the three-character code come the host's index, the own index, the seed and the
        // peers, parted by "&". Each peer ends with a bar, the last one too.
        FromService(std::string(code) + "0&1&12345&1.2.3.4,5000|5.6.7.8,6000|");
        Frames(1);
        EXPECT_EQ(net().hostIndex, 0);
        EXPECT_EQ(net().myIndex, 1);
        EXPECT_EQ(net().matchSeed, "12345");
        ASSERT_EQ(net().peers.size(), 2u);
        EXPECT_EQ(net().peers[0].endpoint, "1.2.3.4,5000");
        EXPECT_EQ(net().peerEndpoints[1], (Endpoint{0x05060708u, 6000}));
        EXPECT_EQ(net().directToPeers, std::string(code) == "004");
        EXPECT_EQ(net().searchStep, SearchStep::Idle);
        // The phase is static and outlives the round. Left at Countdown, it would already be set
        // when the second code presses the search button.
        MatchFlags::matchPhase = MatchPhase::Idle;
    }
}

TEST_F(SearchTest, MatchFoundStartsTheMatchWithAGreetingToEveryPeer) {
    StartSearching();
    // Code "003" alone does not route to peers, as the test above shows under a running countdown.
    // Here no countdown runs, so the match start follows and turns direct routing on.
    FromService("0030&0&777&127.0.0.1,5000|10.0.0.7,12128|");
    Frames(1);
    EXPECT_TRUE(net().directToPeers);
    EXPECT_FALSE(net().searching);
    EXPECT_EQ(play().levelDescription, "777");
    EXPECT_THAT(eventLines, ::testing::Contains("event match_found host=0 me=0 seed=777 peers=2"));
    Frames(1);
    const auto sent = PeerSends();
    // Two peers are listed but one greeting goes out: index 0 is this player, who is not greeted.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, kPeerA);
    // The first six characters are the check code, which is skipped here. The "000" after it is
    // the greeting between peers, not the search request of the same spelling that goes to the
    // service.
    EXPECT_EQ(sent[0].datagram.substr(6), "000");
}

TEST_F(SearchTest, ACopyOfTheMatchAnswerAlreadyTakenListsItsPeersOnce) {
    StartSearching();
    FromService("0040&0&777&127.0.0.1,5000|10.0.0.7,12128|");
    Frames(1);
    ASSERT_EQ(net().peers.size(), 2u);
    // Forgets the first, rightful match_found, so that the last check sees only what the copies
    // cause.
    eventLines.clear();
    for (int copy = 0; copy < 2; ++copy) {   // during the countdown, and again after it
        FromService("0040&0&777&127.0.0.1,5000|10.0.0.7,12128|");
        Frames(copy == 0 ? 1 : 240);
        EXPECT_EQ(net().peers.size(), 2u);
        EXPECT_EQ(net().peers[1].endpoint, "10.0.0.7,12128");
    }
    EXPECT_THAT(eventLines, ::testing::Not(::testing::Contains(::testing::HasSubstr("match_found"))));
}

TEST_F(SearchTest, MalformedMatchBodiesAreReportedAndEndTheSearch) {
    const char* bodies[] = {"0&1&12345",                              // three parts
                            "0&1&12345&1.2.3.4,5000|&x",             // five
                            "-1&0&12345&1.2.3.4,5000|",              // negative index
                            "0&2&12345&1.2.3.4,5000|5.6.7.8,6000|",  // own index past the list
                            "0&99999999999&1&1.2.3.4,5000|",         // huge
                            "0&0&12345&1.2.3.4,5000",                // no bar
                            "a&0&12345&1.2.3.4,5000|"};              // not a number
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        LogCapture log;
        // The line about the bad message is looked for in the log, so the level is lowered for the
        // round and raised again at its end.
        Log::SetLevel(LogLevel::Debug);
        eventLines.clear();
        // A bad answer ends in the same message as a lost service, so the connected state is put
        // back by hand before each round. Otherwise a later search might not start, and its body
        // would go untested.
        net().serviceState = ServiceState::Reachable;
        net().connected = true;
        StartSearching();
        FromService(std::string("004") + body);
        Frames(1);
        EXPECT_THAT(log.lines, ::testing::Contains("msg from service 004 is bad"));
        EXPECT_THAT(Messages(), ElementsAre(k404));
        // Nothing is kept from a body that is bad in one part: the row with own index 2 lists two
        // sound endpoints, yet neither is added.
        EXPECT_TRUE(net().peers.empty());
        EXPECT_EQ(net().searchStep, SearchStep::Idle);
        Log::SetLevel(LogLevel::Warning);
    }
}

// ---- Rooms ---------------------------------------------------------------------------------------

TEST_F(SearchTest, RoomIdsWithoutAPartBeforeTheDotShowTheHintInsteadOfARequest) {
    std::string hint = "|";
    // The doubled backslashes make a literal backslash and n in the expected text, not a line
    // break.
    hint.append(LocalizationService::Lookup("^room_id")).append(" \\n\\n 12.123456");
    for (const char* id : {".123456", "12345", ""}) {
        SCOPED_TRACE(id);
        eventLines.clear();
        match().joinRoomIdText->SetText(id);
        match().JoinRoom();
        EXPECT_THAT(Messages(), ElementsAre(hint));
        EXPECT_THAT(RequestBodies(), IsEmpty());
    }
    match().joinRoomIdText->SetText("12.123456");
    match().JoinRoom();
    // The request is the code "110" with the id directly behind it, with no separator.
    EXPECT_THAT(RequestBodies(), ElementsAre("11012.123456"));
    EXPECT_EQ(net().matchMode, 1);
    EXPECT_FALSE(net().isRoomOwner);
}

TEST_F(SearchTest, RoomCreatedJoinedAndGreetingReplies) {
    match().CreateRoom();
    EXPECT_THAT(RequestBodies(), ElementsAre("100"));
    FromService("100");
    // Code "102", then the room id up to the first comma, then the owner's endpoint, which has a
    // comma of its own.
    FromService("1021.654321,10.0.0.7,12128");
    Frames(1);
    EXPECT_THAT(RequestBodies(), ElementsAre("101A"));
    EXPECT_EQ(match().roomIdText->GetText(), "1.654321");
    EXPECT_EQ(net().roomState, RoomState::Open);
    EXPECT_TRUE(net().directToPeers);
    ASSERT_EQ(net().peers.size(), 1u);
    EXPECT_EQ(net().peers[0].endpoint, "10.0.0.7,12128");

    FromService("11210.0.0.8,13000");   // a joiner to greet
    Frames(2);
    const auto greeting = PeerSends();
    ASSERT_EQ(greeting.size(), 1u);
    EXPECT_EQ(greeting[0].to, kPeerB);
    EXPECT_EQ(greeting[0].datagram, net().PeerCheckCode("000") + "000");

    match().joinRoomIdText->SetText("1.654321");
    // This answer carries only the host's endpoint. The id expected in lastRoomId and in the event
    // is not in it, which is why the join field is filled first.
    FromService("11010.0.0.7,12128");
    Frames(1);
    EXPECT_EQ(net().roomHostEndpoint, "10.0.0.7,12128");
    EXPECT_EQ(net().lastRoomId, "1.654321");
    EXPECT_EQ(net().roomState, RoomState::Guest);
    EXPECT_THAT(eventLines, ::testing::Contains("event room_joined id=1.654321 owner=10.0.0.7,12128"));

    FromService("103");
    FromService("111");
    FromService("110not an endpoint");   // ignored: it could never be peer 0
    FromService("102only,two");          // ignored
    Frames(1);
    // Exactly two messages for four replies: the two malformed ones are dropped without telling
    // the player.
    EXPECT_THAT(Messages(), ElementsAre("Error|Can't Create Room!", "Error|" + LocalizationService::Lookup("^room_404")));
    EXPECT_EQ(net().roomHostEndpoint, "10.0.0.7,12128");
}

// A lost room request or answer: the request goes again every two seconds until it is answered,
// four times in all at most.
TEST_F(SearchTest, ARoomRequestGoesAgainUntilTheServiceAnswersIt) {
    struct Case {
        const char* name;
        std::string request;
        std::string answer;   // empty: none ever comes
    } cases[] = {{"create, made", "100", "1021.654321,10.0.0.7,12128"},
                 {"create, full", "100", "103"},
                 {"join, found", "11012.123456", "11010.0.0.7,12128"},
                 {"join, not found", "11012.123456", "111"},
                 {"create, unanswered", "100", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the case before left behind, such as the acknowledgement of a created room,
        // which would upset the exact list below.
        RequestBodies();
        match().joinRoomIdText->SetText("12.123456");
        if (c.request == "100") match().CreateRoom();
        else match().JoinRoom();
        // The condition is never true, so the whole 4.5 seconds run: requests at about 0, 2 and 4.
        RunUntil([] { return false; }, 4.5f);   // the first and two more
        EXPECT_THAT(RequestBodies(), ElementsAre(c.request, c.request, c.request));
        if (!c.answer.empty()) {
            FromService(c.answer);
            Frames(1);
            EXPECT_FALSE(net().RoomRequestPending());
        }
        RunUntil([] { return false; }, 5);
        const std::vector<std::string> later = RequestBodies();
        // The fourth request falls due at about 6 seconds, inside this second stretch, which ends
        // near 9.5. An unanswered case shows that one and no fifth. Only the case's own request is
        // counted, since an answer may set off others.
        EXPECT_EQ(std::count(later.begin(), later.end(), c.request), c.answer.empty() ? 1 : 0) << "four in all";
        EXPECT_FALSE(net().RoomRequestPending());
    }
}

TEST_F(SearchTest, RoomButtonsWithoutServiceSayItIsGone) {
    net().serviceState = ServiceState::NotConnected;
    match().CreateRoom();
    match().JoinRoom();
    // One message for each press, and no request is sent or left to be repeated.
    EXPECT_THAT(Messages(), ElementsAre(k404, k404));
    EXPECT_THAT(RequestBodies(), IsEmpty());
}

}  // namespace
}  // namespace ts::test
