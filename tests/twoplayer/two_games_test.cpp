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

    static std::string Event(ChildProcess& game, const std::string& name) {
        for (const auto& line : game.Lines())
            if (line.rfind("event " + name + " ", 0) == 0) return line;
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

TEST_F(TwoGamesTest, AWaitThatIsNotAnsweredFailsTheRunWithItsLine) {
    int port = 0;
    auto game = Game("alone", std::string(kEnterTwoPlayer) + "0.3 click QuickMatch\n0.3 wait match_found 1\n5 quit\n", port);
    EXPECT_EQ(game->Wait(30s), 1) << game->Output();
    EXPECT_FALSE(Event(*game, "search").empty());
}

}  // namespace
}  // namespace ts::test
