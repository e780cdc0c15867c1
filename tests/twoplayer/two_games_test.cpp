// Two headless copies of the game and a room service, all on 127.0.0.1 with ports the system
// picked: scripts drive them as players would, and wait on each other's events.
#include "support/private_network.h"
#include "support/temp_dir.h"
#include "twoplayer/child_process.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <regex>

namespace ts::test {
namespace {

using namespace std::chrono_literals;

std::string Field(const std::string& line, const std::string& key) {
    const std::regex pattern(" " + key + "=([^ ]*)");
    std::smatch m;
    return std::regex_search(line, m, pattern) ? m[1].str() : std::string();
}

constexpr const char* kEnterTwoPlayer = "1.5 click HomeTwoPlayers\n2 click RulesOk\n2 wait connected 10\n";

class TwoGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TS_SKIP_WITHOUT_PRIVATE_NETWORK();   // the games bind ports that were picked free a moment before
        rooms_ = std::make_unique<ChildProcess>("tapsphere-rooms", std::vector<std::string>{"--listen", "127.0.0.1:0", "--verbose"});
        const std::string line = rooms_->ReadUntil([](const std::string& l) { return l.find("listening on") != std::string::npos; }, 5s);
        ASSERT_FALSE(line.empty()) << rooms_->Output();
        roomsAddress_ = line.substr(line.rfind(' ') + 1);
    }

    std::unique_ptr<ChildProcess> Game(const std::string& name, const std::string& script, int& port) {
        const std::string path = dir_.path() + "/" + name + ".txt";
        std::ofstream(path) << script;
        port = ports_.Next();
        return std::make_unique<ChildProcess>(
            "tapsphere", std::vector<std::string>{"--headless", "--data-dir", dir_.path() + "/" + name, "--rooms", roomsAddress_,
                                                  "--p2p-port", std::to_string(port), "--log-events", "--script", path});
    }

    static std::string Event(ChildProcess& game, const std::string& name, int nth = 0) {
        for (const auto& line : game.Lines())
            if (line.rfind("event " + name + " ", 0) == 0 && nth-- == 0) return line;
        return {};
    }

    TempDir dir_;
    FreePorts ports_;
    std::unique_ptr<ChildProcess> rooms_;
    std::string roomsAddress_;
};

TEST_F(TwoGamesTest, QuickMatchPairsTheTwoGamesWithEachOther) {
    // The greetings of the match start may reach a phone before its own "match found" lists the
    // sender (the countdown's messages that follow are what counts): they are not waited for here.
    const std::string script = std::string(kEnterTwoPlayer) + "0.3 click QuickMatch\n0.3 wait match_found 20\n0.5 quit\n";
    int portA = 0, portB = 0;
    auto a = Game("a", script, portA);
    auto b = Game("b", script, portB);
    const int codeA = a->Wait(40s), codeB = b->Wait(40s);
    ASSERT_EQ(codeA, 0) << a->Output();
    ASSERT_EQ(codeB, 0) << b->Output();
    const std::string foundA = Event(*a, "match_found"), foundB = Event(*b, "match_found");
    EXPECT_EQ(Field(foundA, "peers"), "2");
    EXPECT_EQ(Field(foundA, "seed"), Field(foundB, "seed"));
    EXPECT_EQ(Field(foundA, "host"), Field(foundB, "host"));
    EXPECT_NE(Field(foundA, "me"), Field(foundB, "me"));
    EXPECT_EQ(Field(Event(*a, "match_found"), "seed").empty(), false);
    EXPECT_EQ(Field(Event(*a, "connected"), "service"), roomsAddress_);
}

TEST_F(TwoGamesTest, ARoomMadeByOneIsJoinedByIdByTheOther) {
    int portA = 0, portB = 0;
    auto owner = Game("owner", std::string(kEnterTwoPlayer) + "0.3 click JoinRoom\n0.5 click CreateRoom\n0.5 wait room_created 10\n30 quit\n", portA);
    const std::string created = owner->ReadUntil([](const std::string& l) { return l.rfind("event room_created ", 0) == 0; }, 30s);
    ASSERT_FALSE(created.empty()) << owner->Output();
    const std::string id = Field(created, "id");
    EXPECT_EQ(Field(created, "endpoint"), fmt::format("127.0.0.1,{}", portA));

    // Entering the room starts the guest's waiting attempt: the join panel gives way to it.
    auto guest = Game("guest", std::string(kEnterTwoPlayer) + "0.3 click JoinRoom\n0.5 field RoomField " + id +
                                   "\n0.7 click JoinButton\n0.7 wait room_joined 10\n0.5 quit\n", portB);
    const int code = guest->Wait(40s);
    rooms_->ReadUntil([](const std::string&) { return false; }, 200ms);
    ASSERT_EQ(code, 0) << guest->Output() << owner->Output() << rooms_->Output();
    const std::string joined = Event(*guest, "room_joined");
    EXPECT_EQ(Field(joined, "id"), id);
    EXPECT_EQ(Field(joined, "owner"), fmt::format("127.0.0.1,{}", portA));
}

// Who goes out and when is the script's: a stick that steers into walls crashes whenever the
// seed's walls let it, and two that do may crash within the report latency of each other. The
// one that goes out crashes by the script's `crash` line while the others' sticks are still
// shielded (the first 3 s of a match run), so the last one playing cannot have crashed before
// the reports of the others reach it, however loaded the machine is.
constexpr double kCrashAfterStart = 1.0;   // seconds after match_start; positions flow meanwhile

// The crash, then the wait for this phone's own result at the same moment.
std::string CrashAt(double seconds) { return fmt::format("{0:.2f} crash\n{0:.2f} wait match_end 10\n", seconds); }

// One crashes a second into the match, the other plays on: the one out loses and the other wins
// at once; both press play again and play a second match, on one seed again (a rematch when the
// presses meet within its 2 s, else a new pairing). Both press at the same time after their
// results, which come within a report's latency of each other, so the presses meet well within
// the 2 s even on a loaded machine, rather than one rematch wait running out while the other
// phone's answer is on its way.
TEST_F(TwoGamesTest, AQuickDuelIsWonByTheOneStillPlayingAndPlayedAgain) {
    const std::string start = std::string(kEnterTwoPlayer) + "0.3 click QuickMatch\n0.3 wait countdown 30\n0 wait match_start 10\n";
    const auto again = [](double after) {
        return fmt::format("{} click ResultPlayButton\n{} wait match_start 30\n0.5 quit\n", after, after);
    };
    int portA = 0, portB = 0;
    auto straight = Game("straight", start + "0 wait match_end 60\n" + again(2.5), portA);
    auto crasher = Game("crasher", start + CrashAt(kCrashAfterStart) + again(2.5), portB);
    const int codeA = straight->Wait(200s), codeB = crasher->Wait(200s);
    ASSERT_EQ(codeA, 0) << straight->Output() << crasher->Output();
    ASSERT_EQ(codeB, 0) << crasher->Output() << straight->Output();
    const std::string startA = Event(*straight, "match_start"), startB = Event(*crasher, "match_start");
    EXPECT_EQ(Field(startA, "mode"), "duel");
    EXPECT_EQ(Field(startA, "seed"), Field(startB, "seed"));   // the same walls
    EXPECT_FALSE(Event(*straight, "peer_moves").empty());       // positions flowed both ways
    EXPECT_FALSE(Event(*crasher, "peer_moves").empty());
    // One winner, one out: the one that crashed.
    ASSERT_EQ(Field(Event(*crasher, "match_end"), "result"), "failed") << crasher->Output() << straight->Output();
    ASSERT_EQ(Field(Event(*straight, "match_end"), "result"), "win") << straight->Output() << crasher->Output();
    EXPECT_EQ(Field(Event(*straight, "peer_end"), "result"), "out");
    EXPECT_EQ(Field(Event(*straight, "match_end"), "place"), "1");
    EXPECT_EQ(Field(Event(*straight, "match_start", 1), "seed"), Field(Event(*crasher, "match_start", 1), "seed"))
        << straight->Output() << crasher->Output();
    const std::string rematchA = Event(*straight, "rematch"), rematchB = Event(*crasher, "rematch");
    if (!rematchA.empty() && !rematchB.empty()) {
        EXPECT_EQ(Field(rematchA, "seed"), Field(rematchB, "seed"));
    }
}

// The owner makes a room, two guests join it by id, the owner starts; the guests crash one after
// the other while the owner plays on: two run out, and the last one playing wins and counts one
// played and one won match.
TEST_F(TwoGamesTest, ARoomOfThreeIsWonByTheLastOnePlaying) {
    int portO = 0, port1 = 0, port2 = 0;
    auto owner = Game("owner", std::string(kEnterTwoPlayer) + "0.3 click JoinRoom\n0.5 click CreateRoom\n0.5 wait room_created 10\n"
                                   "0 wait room_member 30\n0 wait room_member 30\n1 click StartRoom\n1 wait match_start 15\n"
                                   "0 wait match_end 60\n0.5 quit\n", portO);
    const std::string created = owner->ReadUntil([](const std::string& l) { return l.rfind("event room_created ", 0) == 0; }, 30s);
    ASSERT_FALSE(created.empty()) << owner->Output();
    const std::string id = Field(created, "id");
    const auto guest = [&](double crashAt) {
        return std::string(kEnterTwoPlayer) + "0.3 click JoinRoom\n0.5 field RoomField " + id +
               "\n0.7 click JoinButton\n0.7 wait room_joined 10\n0 wait match_start 40\n" + CrashAt(crashAt) + "3 quit\n";
    };
    auto first = Game("first", guest(kCrashAfterStart), port1);
    ASSERT_FALSE(first->ReadUntil([](const std::string& l) { return l.rfind("event room_joined ", 0) == 0; }, 30s).empty()) << first->Output();
    auto second = Game("second", guest(kCrashAfterStart + 0.5), port2);
    const int codeO = owner->Wait(240s), code1 = first->Wait(60s), code2 = second->Wait(60s);
    ASSERT_EQ(codeO, 0) << owner->Output() << first->Output() << second->Output();
    ASSERT_EQ(code1, 0) << first->Output();
    ASSERT_EQ(code2, 0) << second->Output();
    const std::string start = Event(*owner, "match_start");
    EXPECT_EQ(Field(start, "mode"), "room");
    EXPECT_EQ(Field(start, "peers"), "3");
    EXPECT_EQ(Field(Event(*first, "match_start"), "seed"), Field(start, "seed"));
    EXPECT_EQ(Field(Event(*second, "match_start"), "seed"), Field(start, "seed"));
    // The two that crashed are out; the owner, the last one playing, wins.
    for (ChildProcess* game : {first.get(), second.get()})
        EXPECT_EQ(Field(Event(*game, "match_end"), "result"), "failed") << game->Output();
    EXPECT_EQ(Field(Event(*owner, "peer_end", 0), "result"), "out");
    EXPECT_EQ(Field(Event(*owner, "peer_end", 1), "result"), "out");
    const std::string end = Event(*owner, "match_end");
    EXPECT_EQ(Field(end, "result"), "win") << owner->Output() << first->Output() << second->Output();
    EXPECT_EQ(Field(end, "place"), "1");
    EXPECT_EQ(Field(end, "played"), "1");
    EXPECT_EQ(Field(end, "won"), "1");
}

TEST_F(TwoGamesTest, AWaitThatIsNotAnsweredFailsTheRunWithItsLine) {
    int port = 0;
    auto game = Game("alone", std::string(kEnterTwoPlayer) + "0.3 click QuickMatch\n0.3 wait match_found 1\n5 quit\n", port);
    EXPECT_EQ(game->Wait(30s), 1) << game->Output();
    EXPECT_FALSE(Event(*game, "search").empty());
}

}  // namespace
}  // namespace ts::test
