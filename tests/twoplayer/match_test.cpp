// Two-player matches on a recording network: the countdown and its clock answer, the position
// stream and avatars, the end reports of a duel and of a room, the standings, room lists and the
// rematch, and the peer messages that must change nothing.
#include "gameplay/player_controller.h"
#include "gameplay/block_manager.h"
#include "gameplay/score_manager.h"
#include "gameplay/main_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/ui.h"
#include "services/global_game_helper.h"
#include "services/localization.h"
#include "services/localization_service.h"
#include "services/match_flags.h"
#include "twoplayer/avatar_name_tag.h"
#include "twoplayer/match_session.h"
#include "twoplayer/match_fixture.h"
#include "twoplayer/peer_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ts::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

// ---- Match start ---------------------------------------------------------------------------------

TEST_F(MatchTest, AQuickMatchCountsDownThenEveryoneBuildsTheSeedsWallsAndPlays) {
    Peers(1);
    net().matchSeed = "4242";
    match().BeginServiceMatch();
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Countdown);
    EXPECT_EQ(play().levelDescription, "4242");
    Frames(100);   // about 1.7 s: the stick went out, the host sent its identity
    EXPECT_THAT(Sent(), Contains("100" + std::to_string(play().attemptStickId)));
    RunToPlay();
    EXPECT_THAT(eventLines, Contains("event match_start seed=4242 mode=duel peers=2"));
    EXPECT_THAT(eventLines, Contains("event countdown remaining=1"));
}

TEST_F(MatchTest, AClockAnswerMovesTheGuestsCountdownByHalfTheRoundTrip) {
    Peers(1);
    net().myIndex = 1;   // a guest of host 0
    net().matchSeed = "1";
    match().BeginServiceMatch();
    const double asked = E().time.Elapsed();
    RunUntil([&] { return E().time.Elapsed() - asked >= 0.2; }, 1);
    const double rtt = E().time.Elapsed() - asked;
    match().HandlePeerMessage("002" + fmt::format("{:.5f}", asked) + ",2.50000", 0);
    EXPECT_NEAR(match().countdownLeft, 2.5 - rtt / 2, 1e-3);   // 2.4 for a 0.2 s round trip
    EXPECT_EQ(match().clockSynced, 1);

    // A second answer, one that would hold the start back for ever, or one after play began: no shift.
    match().clockSynced = 0;
    match().HandlePeerMessage("0020.00000,1e9", 0);
    EXPECT_LE(match().countdownLeft, MatchSession::kCountdown);
    match().clockSynced = 0;
    MatchFlags::matchPhase = MatchPhase::Running;
    match().HandlePeerMessage("0020.00000,2.00000", 0);
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Running);
    EXPECT_EQ(match().clockSynced, 1);
}

TEST_F(MatchTest, TheHostAnswersAClockRequestWithItsSecondsLeft) {
    Peers(1);
    net().matchSeed = "1";
    match().BeginServiceMatch();
    Sent();
    match().HandlePeerMessage("00112.50000", 1);
    Frames(1);
    std::vector<std::string> answers;
    for (const auto& t : Sent())
        if (t.rfind("002", 0) == 0) answers.push_back(t);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].substr(0, 12), "00212.50000,");
    EXPECT_NEAR(std::stod(answers[0].substr(12)), match().matchStartTime - E().time.Elapsed(), 0.05);
    match().HandlePeerMessage("001nan", 1);
    Frames(1);
    for (const auto& t : Sent()) EXPECT_NE(t.rfind("002", 0), 0u) << t;
}

// ---- Positions and avatars -------------------------------------------------------------------------

TEST_F(MatchTest, AStickIdOutsideTheModelsShowsModelZeroAndAnAvatarNeverCollides) {
    struct Case {
        const char* body;
        const char* model;   // nullptr: no avatar
    } cases[] = {{"5", "Stick_5"}, {"57", "Stick_0"}, {"-1", "Stick_0"}, {"40", "Stick_0"}, {"x", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        StartDuel();
        Receive(std::string("100") + c.body);
        Object* avatar = PeerA().avatar.get();
        if (!c.model) {
            EXPECT_EQ(avatar, nullptr);
            continue;
        }
        ASSERT_NE(avatar, nullptr);
        ASSERT_NE(avatar->Child(0), nullptr);
        ASSERT_EQ(avatar->Child(0)->ChildCount(), 1u);
        EXPECT_EQ(avatar->Child(0)->Child(0)->name, c.model);
        std::vector<Collider*> colliders;
        avatar->GetAll(colliders, true);
        size_t live = 0;
        for (Collider* col : colliders) live += col->IsAlive() ? 1 : 0;
        EXPECT_EQ(live, 0u);
        EXPECT_EQ(avatar->FindChild("Body/Rig")->Get<Animator>()->GetFloat("Speed_f"), 5);
        Receive("1003");   // a second announcement keeps the one avatar
        EXPECT_EQ(PeerA().avatar.get(), avatar);
        size_t shown = 0;
        for (const Object* child : play().stickHolder->Children()) shown += child->IsAlive() && child->name == "Avatar";
        EXPECT_EQ(shown, 1u);
    }
}

TEST_F(MatchTest, PositionsAreTakenInSequenceAndTheFirstPlacesTheAvatarWithoutGlide) {
    StartDuel();
    Receive("1200.5_10_2_1_3_");
    EXPECT_THAT(Sent(), Contains("101?"));   // no avatar yet: its stick is asked for
    Receive("1003");
    Object& avatar = *PeerA().avatar;

    Receive("1201_90_2_1_10_");   // the first: placed at once
    EXPECT_NEAR(avatar.transform.LocalPosition().x, 1, 1e-4);
    EXPECT_NEAR(avatar.transform.LocalPosition().z, 2, 1e-4);
    EXPECT_NEAR(avatar.transform.LocalEulerAngles().y, 90, 0.01);
    Receive("1209_0_9_1_10.05_");   // the same sequence number: late or repeated
    Receive("1209_0_9_0_10.05_");
    EXPECT_NEAR(avatar.transform.LocalPosition().x, 1, 1e-4);

    Receive("1203_90_2_2_10.1_");   // the next glides over the sender's 0.1 s
    EXPECT_GT(avatar.transform.LocalPosition().x, 1);
    EXPECT_LT(avatar.transform.LocalPosition().x, 3);
    Frames(8);
    EXPECT_NEAR(avatar.transform.LocalPosition().x, 3, 1e-4);

    // Fields that do not parse drop the message; a sender's clock leap glides no longer than 0.5 s.
    for (const char* bad : {"120nan_0_0_3_11_", "120inf_0_0_3_11_", "1201_0_0_x_11_", "1201_0_0_3_", "1201_0_0_3_11_7_"}) {
        Receive(bad);
        EXPECT_NEAR(avatar.transform.LocalPosition().x, 3, 1e-4) << bad;
        EXPECT_EQ(PeerA().lastSeq, 2) << bad;
    }
    Receive("1205_0_2_3_1000_");
    Frames(32);
    EXPECT_NEAR(avatar.transform.LocalPosition().x, 5, 1e-4);
}

TEST_F(MatchTest, ADatagramThatArrivedBeforeAFrameIsHandledAndAnsweredInThatFrame) {
    StartDuel();
    Receive("1003");
    Object& avatar = *PeerA().avatar;
    FromPeer("1204_90_2_1_10_", kPeerA);
    Frames(1);
    EXPECT_NEAR(avatar.transform.LocalPosition().x, 4, 1e-4) << "the avatar moved in the frame after the datagram";
    FromPeer("101?", kPeerA);   // a stick ask: its answer leaves in the same frame
    Frames(1);
    EXPECT_THAT(Sent(), Contains("100" + std::to_string(play().attemptStickId)));
}

// ---- Names over avatars and see-through avatars ------------------------------------------------

TEST_F(MatchTest, AnAvatarShowsItsPlayersNameWhereItStandsOnTheScreen) {
    StartDuel();
    Receive("0030,Ann");
    Receive("1003");
    Object& avatar = *PeerA().avatar;
    auto* tag = avatar.Get<AvatarNameTag>();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Name(), "#Ann");
    ASSERT_NE(tag->Label(), nullptr);
    const Canvas* layer = tag->Label()->Parent()->Get<Canvas>();
    ASSERT_NE(layer, nullptr);
    const Object* menus = E().world.Find("MainUi");
    ASSERT_NE(menus, nullptr);
    EXPECT_LT(layer->sortOrder, menus->Get<Canvas>()->sortOrder) << "panels and the result cover the names";
    Text* shadow = tag->Label()->FindChild("Shadow")->Get<Text>();
    Text* front = tag->Label()->FindChild("Name")->Get<Text>();
    EXPECT_EQ(shadow->GetText(), "#Ann");
    EXPECT_TRUE(front->ellipsis && !front->wrap) << "a long name is cut to the label";

    // On the screen above the avatar, and it follows the avatar.
    Receive("1201_90_2_1_10_");
    ASSERT_TRUE(tag->Shown());
    const Vec2 at = tag->Label()->rect()->anchoredPosition;
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x, kCanvasWidth);
    EXPECT_GT(at.y, 0);
    EXPECT_LT(at.y, E().screen.CanvasHeight());
    Receive("120-1_90_2_2_10.05_");
    Frames(10);
    const Vec2 moved = tag->Label()->rect()->anchoredPosition;
    EXPECT_GT(std::abs(moved.x - at.x), 5) << "two world units to the side move the name too";

    // Behind the camera it shows nowhere rather than mirrored onto the screen.
    const Transform& eye = GlobalGameHelper::MainCamera()->transform();
    avatar.transform.SetPosition(eye.Position() - eye.Forward() * 5.f);
    tag->Place();
    EXPECT_FALSE(tag->Shown());
    avatar.SetActive(false);
    EXPECT_FALSE(tag->Label()->ActiveSelf()) << "a hidden avatar hides its name";
    avatar.SetActive(true);
    EXPECT_TRUE(tag->Label()->ActiveSelf());
}

TEST_F(MatchTest, ANameShownOverAnAvatarIsTheCheckedBoundedOneAndFollowsALateIdentity) {
    struct Case {
        std::string identity;
        std::string shown;
    } cases[] = {
        {"1,Zed", "Zed"},
        {"0,<b>Eve</b>", "# b Eve /b "},   // no markup reaches the label
        {"0,WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "#WWWWWWWWWWWWWWW.."},   // 40 letters: 15 and ".."
        {"0,Ann\tLee|x", "#Ann Lee x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        StartDuel();
        Receive("1003");
        auto* tag = PeerA().avatar->Get<AvatarNameTag>();
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->Name(), DisplayName(PeerA())) << "no name yet: the guest name of the list";
        Receive("003" + c.identity);
        EXPECT_EQ(tag->Name(), c.shown);
        const Text* front = tag->Label()->FindChild("Name")->Get<Text>();
        ASSERT_EQ(front->Spans().size(), 1u);
        EXPECT_EQ(front->Spans()[0].text, c.shown);
    }
}

TEST_F(MatchTest, AvatarsAreSeeThroughAndGoWithTheirNamesAtTheNextAttempt) {
    StartDuel();
    Receive("1003");
    Object& avatar = *PeerA().avatar;
    std::vector<MeshRenderer*> renderers;
    avatar.GetAll(renderers, true);
    ASSERT_FALSE(renderers.empty());
    for (const MeshRenderer* r : renderers) {
        ASSERT_NE(r->material, nullptr);
        EXPECT_TRUE(r->material->transparent);
        EXPECT_NEAR(r->material->color.a, 0.6f, 1e-4);
    }
    std::vector<MeshRenderer*> own;
    play().stick->GetAll(own, true);
    ASSERT_FALSE(own.empty());
    for (const MeshRenderer* r : own) {
        EXPECT_FALSE(r->material->transparent) << "the shared materials of the own stick stay solid";
        EXPECT_EQ(r->material->color.a, 1);
    }
    const Ref<Object> label = avatar.Get<AvatarNameTag>()->Label();
    ASSERT_TRUE(label);
    StartDuel();   // a new attempt clears the stick holder
    EXPECT_FALSE(PeerA().avatar);
    EXPECT_FALSE(label) << "the name went with its avatar";
}

TEST_F(MatchTest, TheOwnPositionGoesOutAtMostTwentyTimesASecond) {
    StartDuel();
    Frames(120);   // two seconds
    int positions = 0, last = 0;
    for (const auto& t : Sent()) {
        if (t.rfind("120", 0) != 0) continue;
        ++positions;
        const auto fields = t.substr(3);
        const int seq = std::stoi(fields.substr(fields.find('_', fields.find('_', fields.find('_') + 1) + 1) + 1));
        if (last > 0) {   // the first may have left while the match began
            EXPECT_EQ(seq, last + 1);
        }
        last = seq;
    }
    EXPECT_GE(positions, 25);   // one every few frames: at 60 frames a second, every fourth
    EXPECT_LE(positions, 41);
}

// ---- Ends -------------------------------------------------------------------------------------------

TEST_F(MatchTest, InADuelTheOpponentsOutMakesThisPhoneTheWinnerAndItsLaterWinChangesNothing) {
    StartDuel();
    Receive("0980");
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 2);
    Text& result = *match().resultText;
    EXPECT_TRUE(result.object().ActiveSelf());
    EXPECT_EQ(result.GetText(), Upper("^winner"));
    EXPECT_NEAR(result.color.g, 235.f / 255, 1e-4);
    EXPECT_LT(result.object().transform.LocalScale().x, 0.1f);   // it bounces in
    Frames(1);
    EXPECT_THAT(Sent(), Contains("0990"));
    Frames(40);
    EXPECT_NEAR(result.object().transform.LocalScale().x, 1, 1e-3);
    EXPECT_THAT(eventLines, Contains("event match_end result=win place=1 played=0 won=0"));

    Receive("0990");
    EXPECT_EQ(match().succeeded, 1);
    EXPECT_EQ(result.GetText(), Upper("^winner"));
    EXPECT_EQ(PeerA().state, PeerState::Won);
    EXPECT_EQ(match().gamesPlayed, 0);   // a duel counts nothing
}

TEST_F(MatchTest, ARoomOfThreeEndsOnlyAfterTheSecondOutAndCountsOnePlayedAndOneWon) {
    StartRoom();
    Receive("0980", kPeerA);
    Frames(30);
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Running);
    Receive("0980", kPeerB);
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 2);
    EXPECT_EQ(match().succeeded, 1);
    EXPECT_EQ(match().gamesPlayed, 1);
    EXPECT_EQ(match().gamesWon, 1);
    Frames(1);
    EXPECT_THAT(Sent(), Contains("0990"));
    // The result shows the room's games in place of the records, and its captions say so.
    MainController& main = *MainController::Instance;
    main.OpenPanel(PanelFlow::Result);
    EXPECT_EQ(main.bestLabel->GetText(), "001");
    EXPECT_EQ(main.launchBestLabel->GetText(), "001");
    EXPECT_STREQ(main.bestLabel->object().Parent()->FindChild("Caption")->Get<LocalizedText>()->Key().c_str(), "^games_played");
    EXPECT_STREQ(main.launchBestLabel->object().Parent()->FindChild("Caption")->Get<LocalizedText>()->Key().c_str(), "^games_won");
}

TEST_F(MatchTest, AnOwnCrashShowsFailedMarksItselfOutAndCountsAPlayedMatch) {
    StartRoom();
    play().FailAttempt();
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 2);
    EXPECT_EQ(match().resultText->GetText(), Upper("^failed"));
    EXPECT_EQ(match().resultText->color.g, 0);
    EXPECT_EQ(net().peers[0].state, PeerState::Out);
    EXPECT_EQ(match().gamesPlayed, 1);
    EXPECT_EQ(match().gamesWon, 0);
    Frames(1);
    EXPECT_THAT(Sent(), Contains("0980"));
    EXPECT_THAT(eventLines, Contains("event match_end result=failed place=3 played=1 won=0"));
    const std::string standings = match().standingsText->GetText();
    EXPECT_NE(standings.find("<size=30><color=#a9b3c6>#"), std::string::npos) << standings;
    // Reports after the end change the sender's state and name the winner (LeavingTest), no count.
    Receive("0990", kPeerB);
    EXPECT_EQ(net().peers[2].state, PeerState::Won);
    EXPECT_EQ(match().gamesPlayed, 1);
}

TEST_F(MatchTest, StandingsPutThosePlayingFirstEachByScore) {
    Peers(2);
    const PeerState states[] = {PeerState::Playing, PeerState::Out, PeerState::Playing};
    const int scores[] = {2, 9, 5};
    for (size_t i = 0; i < 3; ++i) {
        net().peers[i].state = states[i];
        net().peers[i].score = scores[i];
        net().peers[i].name = fmt::format("P{}", i);   // (a concatenation here trips a false -Wrestrict of GCC 12)
        net().peers[i].lastHeard = PeerTransport::clockSeconds;
    }
    match().RefreshStandings();
    EXPECT_EQ(match().standingsText->GetText(), "#P2 (5)\n#P0 (2)\n<size=30><color=#a9b3c6>#P1 (9)</color></size>\n");
    net().peers[2].lastHeard = PeerTransport::clockSeconds - 10;   // silent: shown, still first
    match().RefreshStandings();
    EXPECT_EQ(match().standingsText->GetText().rfind("#P2 (5) " + LocalizationService::Lookup("^disconnected") + "\n", 0), 0u);
}

TEST_F(MatchTest, EveryScoreChangeIsReportedAndTheMarginRuleDecidesADuel) {
    StartDuel();
    play().stickBlock->cellState = CellState::NoContacts;   // the points are the test's alone
    PlayWithPeerA(1);   // a second of play: their points are plausible
    ScoreManager::Instance->AddScore(1);
    Frames(1);
    EXPECT_THAT(Sent(), Contains("1101,0"));
    Receive("1104,0");   // three ahead: nothing
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Running);
    EXPECT_EQ(match().opponentScoreText->GetText(), "4");
    Receive("110x,0");
    EXPECT_EQ(match().opponentScore, 4);
    Receive("1105,0");   // four ahead: this phone loses
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 2);
    EXPECT_EQ(match().succeeded, 0);
    EXPECT_EQ(match().resultText->GetText(), Upper("^failed"));
}

// The margin rule of a duel, from both sides: a lead of exactly the margin decides nothing, one
// point more decides the match. (The rule's own score is the local attempt's.)
TEST_F(MatchTest, ADuelIsDecidedByALeadOfOneAboveTheMarginOnEitherSide) {
    const int m = match().scoreMargin;
    struct Case {
        int own, theirs;
        MatchPhase after;
        int succeeded;   // when decided
    } cases[] = {
        {0, m, MatchPhase::Running, 0},        // they lead by the margin: nothing yet
        {0, m + 1, MatchPhase::Idle, 0},       // by one more: this phone loses
        {m, 0, MatchPhase::Running, 0},        // this phone leads by the margin: nothing yet
        {m + 1, 0, MatchPhase::Idle, 1},       // by one more: it wins
        {m + 2, 2, MatchPhase::Running, 0},    // their report comes first, then this phone's points
        {m + 3, 2, MatchPhase::Idle, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} to {}", c.own, c.theirs));
        StartDuel();
        play().stickBlock->cellState = CellState::NoContacts;   // the points are the table's alone
        PlayWithPeerA(1);   // a second of play: their points are plausible
        Receive(fmt::format("110{},0", c.theirs));
        if (c.own > 0) ScoreManager::Instance->AddScore(c.own);
        RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 1);
        EXPECT_EQ(MatchFlags::matchPhase, c.after);
        if (c.after == MatchPhase::Idle) {
            EXPECT_EQ(match().succeeded, c.succeeded);
        }
    }
}

// What a duel opponent may claim: a score rises from 0 at the start of play by no more than play
// allows (a few points at once, then a few a second); a claim past that, below 0 or not a number
// is dropped and counted, and moves neither the shown score nor the margin rule.
TEST_F(MatchTest, AScoreClaimCountsOnlyAsFarAsPlayAllows) {
    const int maxInt = std::numeric_limits<int>::max();
    struct Case {
        const char* what;
        double playSeconds;                 // before the claims (the peer is heard all along)
        std::vector<std::string> claims;    // "110" bodies, one after the other
        int shown;                          // the opponent's score after them
        int dropped;
        bool decided;                       // the margin rule ended the match (a loss)
    } cases[] = {
        {"a first report of one point", 0, {"1,0"}, 1, 0, false},
        {"a first report of the slack at the start", 0, {"3,0"}, 3, 0, false},
        {"a first report past it at the start", 0, {"4,0"}, 0, 1, false},
        {"a million points", 1, {"999999,0"}, 0, 1, false},
        {"the largest int", 1, {fmt::format("{},0", maxInt)}, 0, 1, false},
        {"past the largest int", 1, {fmt::format("{},0", static_cast<long long>(maxInt) + 1)}, 0, 1, false},
        {"a negative score", 1, {"-5,0"}, 0, 1, false},
        {"a lead in plausible steps", 1, {"2,0", "4,0"}, 4, 0, true},
        {"a jump of ten after one second", 1, {"10,0"}, 10, 0, true},
        {"a jump of two hundred after five seconds", 5, {"200,0"}, 0, 1, false},
        {"a refused claim leaves the last one standing", 1, {"2,0", "500,0", "3,0"}, 3, 1, false},
        {"a late lower report changes nothing and is no cheat", 1, {"3,0", "2,0"}, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartDuel();
        play().stickBlock->cellState = CellState::NoContacts;   // this phone scores nothing
        if (c.playSeconds > 0) PlayWithPeerA(c.playSeconds);
        for (const std::string& claim : c.claims) Receive("110" + claim);
        Frames(5);
        EXPECT_EQ(match().opponentScore, c.shown);
        EXPECT_EQ(PeerA().score, c.shown);
        EXPECT_EQ(match().droppedClaims, c.dropped);
        EXPECT_EQ(MatchFlags::matchPhase != MatchPhase::Running, c.decided);
        if (c.decided) {
            EXPECT_EQ(match().succeeded, 0);
        }
    }
    // A match that refused claims says how many when it ends.
    StartDuel();
    Receive("110999999,0");
    Receive("0980");
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 2);
    EXPECT_THAT(eventLines, Contains("event match_end result=win place=1 played=0 won=0 claims_dropped=1"));
}

TEST_F(MatchTest, AScoreReportAfterTheEndChangesNothing) {
    StartDuel();
    Receive("0980");
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 2);
    ASSERT_EQ(match().succeeded, 1);
    Receive("1109,0");   // far ahead, but the match is over
    Frames(5);
    EXPECT_EQ(match().succeeded, 1);
    EXPECT_EQ(match().resultText->GetText(), Upper("^winner"));
    EXPECT_EQ(Events("event match_end "), 1);
}

// ---- Rooms -----------------------------------------------------------------------------------------

TEST_F(MatchTest, AGuestTakesTheOwnersListAndDropsListsNoOwnerWrites) {
    net().roomHostEndpoint = "1.2.3.4,5000";
    match().EnterRoom();
    net().AddPeer("9.9.9.9,9");
    net().AddPeer("8.8.8.8,8");
    std::string hundreds;
    for (int i = 0; i < 300; ++i) hundreds += "1.1.1." + std::to_string(i % 250) + ",1|";
    for (const std::string& bad : {std::string("1.2.3.4|"), std::string("1.2.3.4,5000||"), hundreds,
                                   std::string("1.2.3.4,5000,1|5.6.7.8,6000,1|")}) {
        match().HandlePeerMessage("011" + bad, 0);
        EXPECT_EQ(net().peers.size(), 3u);
        EXPECT_EQ(net().peers[2].state, PeerState::Lobby);
    }
    match().HandlePeerMessage("0111.2.3.4,5000|5.6.7.8,6000,1|", 1);   // not from the owner
    EXPECT_EQ(net().myIndex, 0);
    match().HandlePeerMessage("0111.2.3.4,5000|5.6.7.8,6000,1|", 0);
    EXPECT_EQ(net().myIndex, 1);
    ASSERT_EQ(net().peers.size(), 3u);
    EXPECT_EQ(net().peers[1].endpoint, "5.6.7.8,6000");
    EXPECT_EQ(net().peers[2].state, PeerState::Gone);   // no longer listed
    match().HandlePeerMessage("0111.2.3.4,5000|5.6.7.8,6000|", 0);   // no own entry: the index stays
    EXPECT_EQ(net().myIndex, 1);
}

TEST_F(MatchTest, AWaitingGuestSaysHelloEverySecondAndTheOwnerStartsItWithTheSeed) {
    net().roomHostEndpoint = "1.2.3.4,5000";
    match().EnterRoom();
    Frames(70);   // the first hello at once, the second a second later
    int hellos = 0;
    for (const auto& t : Sent()) hellos += t.rfind("010", 0) == 0;
    EXPECT_EQ(hellos, 2);
    match().HandlePeerMessage("200abc def", 0);   // not a seed
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Idle);
    match().HandlePeerMessage("200777", 0);
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Countdown);
    EXPECT_EQ(play().levelDescription, "777");
    RunToPlay();
    match().HandlePeerMessage("200888", 0);   // while the match runs
    EXPECT_EQ(play().levelDescription, "777");
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Running);
}

TEST_F(MatchTest, TheOwnerListsMembersLeavesThemOutWhenTheyGoAndStartsOnlyWithOthers) {
    Peers(0);
    net().matchMode = 1;
    net().isRoomOwner = true;
    net().roomState = RoomState::Open;
    match().StartRoomMatch();   // alone: nothing
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Idle);
    net().AddPeer("10.0.0.7,12128");
    net().AddPeer("10.0.0.8,13000");
    Sent();
    match().HandlePeerMessage("0100,Bea", 2);
    Frames(1);
    EXPECT_THAT(Sent(), Contains("01110.0.0.5,12128|10.0.0.7,12128|10.0.0.8,13000,1|"));
    EXPECT_EQ(net().peers[2].name, "Bea");
    match().HandlePeerMessage("-10", 1);
    ASSERT_EQ(net().peers.size(), 2u);
    EXPECT_EQ(net().peers[1].name, "Bea");
    EXPECT_THAT(eventLines, Contains("event peer_left peer=1"));
    match().HandlePeerMessage("-10", 5);   // an index that is not there
    EXPECT_EQ(net().peers.size(), 2u);
}

// ---- Rematch ---------------------------------------------------------------------------------------

TEST_F(MatchTest, ARematchStartsBothPhonesOnTheHostsSeedAndIsIgnoredOutsideItsWait) {
    StartDuel();
    Receive("0980");
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 2);
    match().HandlePeerMessage("190A", 1);   // not waiting: ignored
    Frames(1);
    EXPECT_THAT(Sent(), Not(Contains("190A")));
    RunUntil([this] { return main().startAllowed > 0; }, 3);

    match().StartQuickMatch();   // the opponent was heard just now: ask it
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::RematchWait);
    Frames(1);
    EXPECT_THAT(Sent(), Contains("190A"));
    match().HandlePeerMessage("190A", 1);   // it asks too: the host picks the seed
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::Countdown);
    const std::string seed = net().matchSeed;
    Frames(1);
    EXPECT_THAT(Sent(), Contains("190" + seed));
    EXPECT_EQ(play().levelDescription, seed);
    EXPECT_THAT(eventLines, Contains("event rematch seed=" + seed));
    RunToPlay();
    EXPECT_EQ(PeerA().lastSeq, 0);   // its positions count afresh
}

TEST_F(MatchTest, ARematchAskThatIsNotAnsweredSearchesAfterTwoSeconds) {
    StartDuel();
    Receive("0980");
    RunUntil([this] { return MatchFlags::matchPhase == MatchPhase::Idle && main().startAllowed > 0; }, 4);
    net().myIndex = 1;   // the guest asks; the host never answers
    match().StartQuickMatch();
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::RematchWait);
    match().HandlePeerMessage("190A", 0);   // the host's own ask: asked again
    Frames(1);
    EXPECT_THAT(Sent(), Contains("190A"));
    EXPECT_EQ(MatchFlags::matchPhase, MatchPhase::RematchWait);
    RequestBodies();
    RunUntil([] { return MatchFlags::matchPhase == MatchPhase::Idle; }, 3);
    EXPECT_TRUE(net().peers.empty());
    EXPECT_THAT(RequestBodies(), Contains("000"));   // a search
}

}  // namespace
}  // namespace ts::test
