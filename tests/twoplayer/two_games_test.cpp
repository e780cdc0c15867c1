// Two headless copies of the game and a room service, all on 127.0.0.1 with ports the system
// picked: scripts drive them as players would, and wait on each other's events.
#include "platform/net/udp_socket.h"
#include "support/temp_dir.h"
#include "twoplayer/child_process.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <regex>

namespace ts::test {
namespace {

using namespace std::chrono_literals;

// A port no socket holds right now (the system's pick, let go again).
int FreePort() {
    std::string error;
    auto socket = UdpSocket::Bind({0, 0}, error);
    return socket ? socket->LocalEndpoint().port : 0;
}

std::string Field(const std::string& line, const std::string& key) {
    const std::regex pattern(" " + key + "=([^ ]*)");
    std::smatch m;
    return std::regex_search(line, m, pattern) ? m[1].str() : std::string();
}

constexpr const char* kEnterTwoPlayer = "1.5 click HomeTwoPlayers\n2 click RulesOk\n2 wait connected 10\n";

class TwoGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        rooms_ = std::make_unique<ChildProcess>("tapsphere-rooms", std::vector<std::string>{"--listen", "127.0.0.1:0", "--verbose"});
        const std::string line = rooms_->ReadUntil([](const std::string& l) { return l.find("listening on") != std::string::npos; }, 5s);
        ASSERT_FALSE(line.empty()) << rooms_->Output();
        roomsAddress_ = line.substr(line.rfind(' ') + 1);
    }

    std::unique_ptr<ChildProcess> Game(const std::string& name, const std::string& script, int& port) {
        const std::string path = dir_.path() + "/" + name + ".txt";
        std::ofstream(path) << script;
        port = FreePort();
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

// Turning back and forth runs a stick into its own new walls soon after its shield is gone.
std::string Zigzag(double until) {
    std::string taps;
    for (double t = 0.15; t <= until; t += 0.15) taps += fmt::format("{:.2f} tap\n", t);
    return taps;
}

// One turns back and forth until it runs into a wall, the other runs straight on: the first one
// out loses and the other wins at once; both press play again and play a second match, on one
// seed again (a rematch when the presses meet within its 2 s, else a new pairing).
TEST_F(TwoGamesTest, AQuickDuelIsWonByTheOneStillPlayingAndPlayedAgain) {
    const std::string start = std::string(kEnterTwoPlayer) + "0.3 click QuickMatch\n0.3 wait countdown 30\n0 wait match_start 10\n";
    const auto again = [](double after) {
        return fmt::format("{} click ResultPlayButton\n{} wait match_start 30\n0.5 quit\n", after, after);
    };
    int portA = 0, portB = 0;
    auto straight = Game("straight", start + "0 wait match_end 120\n" + again(3.5), portA);
    auto zigzag = Game("zigzag", start + Zigzag(4.5) + "4.5 wait match_end 120\n" + again(2.5), portB);
    const int codeA = straight->Wait(200s), codeB = zigzag->Wait(200s);
    ASSERT_EQ(codeA, 0) << straight->Output() << zigzag->Output();
    ASSERT_EQ(codeB, 0) << zigzag->Output() << straight->Output();
    const std::string startA = Event(*straight, "match_start"), startB = Event(*zigzag, "match_start");
    EXPECT_EQ(Field(startA, "mode"), "duel");
    EXPECT_EQ(Field(startA, "seed"), Field(startB, "seed"));   // the same walls
    EXPECT_FALSE(Event(*straight, "peer_moves").empty());       // positions flowed both ways
    EXPECT_FALSE(Event(*zigzag, "peer_moves").empty());
    const std::string endA = Field(Event(*straight, "match_end"), "result"), endB = Field(Event(*zigzag, "match_end"), "result");
    ASSERT_NE(endA, endB) << straight->Output() << zigzag->Output();   // one winner, one out
    ChildProcess& winner = endA == "win" ? *straight : *zigzag;
    EXPECT_EQ(Field(Event(winner, "peer_end"), "result"), "out");
    EXPECT_EQ(Field(Event(winner, "match_end"), "place"), "1");
    EXPECT_EQ(Field(Event(*straight, "match_start", 1), "seed"), Field(Event(*zigzag, "match_start", 1), "seed"));
    const std::string rematchA = Event(*straight, "rematch"), rematchB = Event(*zigzag, "rematch");
    if (!rematchA.empty() && !rematchB.empty()) {
        EXPECT_EQ(Field(rematchA, "seed"), Field(rematchB, "seed"));
    }
}

// The owner makes a room, two guests join it by id, the owner starts; the guests turn back and
// forth into walls while the owner runs straight on: two run out, and the last one playing wins
// and counts one played and one won match.
TEST_F(TwoGamesTest, ARoomOfThreeIsWonByTheLastOnePlaying) {
    int portO = 0, port1 = 0, port2 = 0;
    auto owner = Game("owner", std::string(kEnterTwoPlayer) + "0.3 click JoinRoom\n0.5 click CreateRoom\n0.5 wait room_created 10\n"
                                   "0 wait room_member 30\n0 wait room_member 30\n1 click StartRoom\n1 wait match_start 15\n"
                                   "0 wait match_end 150\n0.5 quit\n", portO);
    const std::string created = owner->ReadUntil([](const std::string& l) { return l.rfind("event room_created ", 0) == 0; }, 30s);
    ASSERT_FALSE(created.empty()) << owner->Output();
    const std::string id = Field(created, "id");
    const std::string guest = std::string(kEnterTwoPlayer) + "0.3 click JoinRoom\n0.5 field RoomField " + id +
                              "\n0.7 click JoinButton\n0.7 wait room_joined 10\n0 wait match_start 40\n" + Zigzag(3) +
                              "3 wait match_end 150\n3 quit\n";
    auto first = Game("first", guest, port1);
    ASSERT_FALSE(first->ReadUntil([](const std::string& l) { return l.rfind("event room_joined ", 0) == 0; }, 30s).empty()) << first->Output();
    auto second = Game("second", guest, port2);
    const int codeO = owner->Wait(240s), code1 = first->Wait(60s), code2 = second->Wait(60s);
    ASSERT_EQ(codeO, 0) << owner->Output() << first->Output() << second->Output();
    ASSERT_EQ(code1, 0) << first->Output();
    ASSERT_EQ(code2, 0) << second->Output();
    const std::string start = Event(*owner, "match_start");
    EXPECT_EQ(Field(start, "mode"), "room");
    EXPECT_EQ(Field(start, "peers"), "3");
    EXPECT_EQ(Field(Event(*first, "match_start"), "seed"), Field(start, "seed"));
    EXPECT_EQ(Field(Event(*second, "match_start"), "seed"), Field(start, "seed"));
    // Whoever is the last one playing wins (the owner, unless its straight run ends first).
    int winners = 0;
    for (ChildProcess* game : {owner.get(), first.get(), second.get()}) {
        const std::string end = Event(*game, "match_end");
        if (Field(end, "result") != "win") {
            EXPECT_EQ(Field(end, "result"), "failed") << game->Output();
            continue;
        }
        ++winners;
        EXPECT_EQ(Field(end, "place"), "1");
        EXPECT_EQ(Field(end, "played"), "1");
        EXPECT_EQ(Field(end, "won"), "1");
    }
    EXPECT_EQ(winners, 1) << owner->Output() << first->Output() << second->Output();
}

TEST_F(TwoGamesTest, AWaitThatIsNotAnsweredFailsTheRunWithItsLine) {
    int port = 0;
    auto game = Game("alone", std::string(kEnterTwoPlayer) + "0.3 click QuickMatch\n0.3 wait match_found 1\n5 quit\n", port);
    EXPECT_EQ(game->Wait(30s), 1) << game->Output();
    EXPECT_FALSE(Event(*game, "search").empty());
}

}  // namespace
}  // namespace ts::test
