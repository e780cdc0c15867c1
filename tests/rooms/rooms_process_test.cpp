// tapsphere-rooms as a program on 127.0.0.1: it says its system-chosen port, answers tagged
// requests built by the wire module, refuses bad ones, and stops cleanly on SIGTERM.
#include "rooms/rooms_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ts {
namespace {

using test::RoomsProcess;
using test::StartAndReadPort;
using test::TestPhone;
using test::kBuildKeys;
using namespace std::chrono_literals;

TEST(RoomsProcess, PairsTwoPhonesAndJoinsARoomThenStopsWithItsCountersOnSigterm) {
    RoomsProcess rooms({"--listen", "127.0.0.1:0", "--instance", "7", "--verbose"});
    const Endpoint service = StartAndReadPort(rooms);
    // StartAndReadPort records a mismatch without ending the test, so this stops it before any
    // phone sends to port 0.
    ASSERT_NE(service.port, 0);

    TestPhone ann(kBuildKeys), bob(kBuildKeys);
    ann.Request(service, "000");
    EXPECT_EQ(ann.Reply(), "001");
    ann.Request(service, "001A");
    EXPECT_EQ(ann.Reply(), "002");
    bob.Request(service, "000");
    EXPECT_EQ(bob.Reply(), "001");
    bob.Request(service, "001A");
    EXPECT_EQ(bob.Reply(), "002");
    // A searcher is paired once it polls again a second after its first request.
    std::this_thread::sleep_for(1100ms);
    // Ann's wait is over, but Bob has not polled again yet, so she still hears "002". Bob's poll
    // below is the one that makes the pair.
    ann.Request(service, "000");
    EXPECT_EQ(ann.Reply(), "002");
    bob.Request(service, "000");
    // Bob's text answers his own poll. Ann has sent nothing since her last "002", so hers is
    // pushed to her socket.
    const std::string toBob = bob.Reply(), toAnn = ann.Reply();
    const auto bobMatch = ParseMatchFound(toBob.substr(3)), annMatch = ParseMatchFound(toAnn.substr(3));
    ASSERT_TRUE(bobMatch) << toBob;
    ASSERT_TRUE(annMatch) << toAnn;
    EXPECT_EQ(toBob.substr(0, 3), "004");
    // The first to search gets index 0, and the peers list below has the same order: Ann, then
    // Bob.
    EXPECT_EQ(annMatch->myIndex, 0);
    EXPECT_EQ(bobMatch->myIndex, 1);
    EXPECT_EQ(annMatch->seed, bobMatch->seed);
    // Both on one address: each is listed by the local endpoint it reported (127.0.0.1 and its port).
    EXPECT_EQ(bobMatch->peers, (std::vector<Endpoint>{ann.Local(), bob.Local()}));
    EXPECT_TRUE(rooms.ReadLine().starts_with("tapsphere-rooms pair host=127.0.0.1,"));

    // Room requests go out with mode 1, while the quick match requests above used the default 0.
    ann.Request(service, "100", 1);
    const auto room = ParseRoomCreated(ann.Reply().substr(3));
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->roomId.starts_with("7.")) << room->roomId;
    EXPECT_EQ(room->roomId.size(), 16u);   // 7.XXXX.XXXX.XXXX
    EXPECT_EQ(room->owner, ann.Local());
    // One join yields two datagrams: Bob gets "110" with the owner's endpoint, and Ann gets "112"
    // with Bob's without having asked.
    bob.Request(service, "110" + room->roomId, 1);
    EXPECT_EQ(bob.Reply(), "110127.0.0.1," + std::to_string(ann.Local().port));
    EXPECT_EQ(ann.Reply(), "112127.0.0.1," + std::to_string(bob.Local().port));
    // This is "110" followed by the id "7.000000x", which names no room. It counts as a request
    // but not as a join.
    bob.Request(service, "1107.000000x", 1);
    EXPECT_EQ(bob.Reply(), "111");

    rooms.Signal(SIGTERM);
    // ReadLine returns an empty string once the program exits and its end of the pipe closes, so
    // the loop leaves the final line in last.
    std::string last, line;
    while (!(line = rooms.ReadLine()).empty()) last = line;
    EXPECT_EQ(rooms.Wait(), 0);
    // Nine requests: each phone's "000", "001A" and second "000" make six, then one "100" and two
    // "110".
    EXPECT_TRUE(last.starts_with("tapsphere-rooms stopped requests=9 bad_tags=0")) << last;
    EXPECT_NE(last.find("pairs=1 rooms_created=1 rooms_joined=1"), std::string::npos) << last;
}

class RoomsSecretTest : public test::TempDirTest {};

TEST_F(RoomsSecretTest, ASecretFileReplacesTheBuildsAndBadTagsGoUnanswered) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program starts. It ends in a newline that the key built below lacks, so the friendly phone
    // is answered only if the program drops it.
    std::ofstream(PathOf("secret")) << "Lan5ecret99\n";
    RoomsProcess rooms({"--listen", "127.0.0.1:0", "--secret-file", PathOf("secret"), "--stats", "1"});
    const Endpoint service = StartAndReadPort(rooms);
    TestPhone stranger(kBuildKeys), friendly(WireKeys("Lan5ecret99", DefaultBuildSettings().hashSeed));
    stranger.Request(service, "000");
    // Silence is the expected result, so the whole wait is spent. It is shorter than the default 3
    // s because the first stats line, read below, must already count both requests.
    EXPECT_EQ(stranger.Reply(500), "");   // its source may be forged: nothing goes back to it
    friendly.Request(service, "000");
    EXPECT_EQ(friendly.Reply(), "001");
    const std::string stats = rooms.ReadLine();
    EXPECT_TRUE(stats.starts_with("tapsphere-rooms stats requests=2 bad_tags=1")) << stats;
    EXPECT_EQ(stats.find("Lan5ecret99"), std::string::npos);
    rooms.Signal(SIGINT);
    EXPECT_EQ(rooms.Wait(), 0);
}

TEST(RoomsProcess, BadFlagsExitTwoWithTheUsageAndATakenPortExitsOne) {
    // Each inner list is a whole command line. Exit code 2 can only be the program's own choice: a
    // failed exec gives 127, and a timeout or a death by signal gives -1.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--listen"}, {"--listen", "127.0.0.1"}, {"--listen", "127.0.0.1:99999"},
             {"--listen", "localhost:1"}, {"--instance", "-1"}, {"--stats", "0"}, {"--stats", "x"},
             {"--secret-file", "/nonexistent/secret"}, {"--ws"}, {"--ws", "127.0.0.1"}, {"--ws-origin", "http://a:1"},
             {"--ws", "127.0.0.1:0", "--ws-origin", "ftp://a"}, {"--ws", "127.0.0.1:0", "--ws-origin", "http://a/path"},
             {"--ws", "127.0.0.1:0", "--tls-cert", "c.pem"}, {"--ws", "127.0.0.1:0", "--ws-idle", "0"}}) {
        RoomsProcess rooms(args);
        EXPECT_EQ(rooms.Wait(), 2) << args[0];
        // What the program wrote stays in the pipes after it exits, so reading after Wait loses
        // nothing, and an empty stdout reports its end at once.
        EXPECT_TRUE(rooms.ReadError().starts_with("tapsphere-rooms: ")) << args[0];
        EXPECT_TRUE(rooms.ReadLine().empty());
    }
    RoomsProcess help({"--help"});
    EXPECT_TRUE(help.ReadLine().starts_with("usage: tapsphere-rooms"));
    EXPECT_EQ(help.Wait(), 0);

    std::string error;
    // This socket must stay open until the program below has tried to bind the same port.
    auto taken = UdpSocket::Bind({kLoopbackAddress, 0}, error);
    ASSERT_TRUE(taken);
    RoomsProcess rooms({"--listen", "127.0.0.1:" + std::to_string(taken->LocalEndpoint().port)});
    EXPECT_EQ(rooms.Wait(), 1);
    EXPECT_NE(rooms.ReadError().find("address in use"), std::string::npos);
}

// The door for pages says where it listens, its counters join the stats line, and a certificate
// that cannot be read stops the program before it serves.
TEST(RoomsProcess, TheDoorForPagesSaysWhereAndCountsInTheStats) {
    RoomsProcess rooms({"--listen", "127.0.0.1:0", "--ws", "127.0.0.1:0", "--stats", "1"});
    // The returned port is not needed, but the call consumes the first stdout line so that the
    // next read gets the one about pages.
    StartAndReadPort(rooms);
    EXPECT_TRUE(rooms.ReadLine().starts_with("tapsphere-rooms pages on ws://127.0.0.1:"));
    const std::string stats = rooms.ReadLine();
    EXPECT_TRUE(stats.starts_with("tapsphere-rooms stats requests=0")) << stats;
    EXPECT_NE(stats.find(" ws_open=0 ws_accepted=0 "), std::string::npos) << stats;
    rooms.Signal(SIGTERM);
    EXPECT_EQ(rooms.Wait(), 0);

    // Both flags are given, so the command line is valid and the unreadable files exit with 1. A
    // certificate without a key is a usage error and exits with 2, as in the list above.
    RoomsProcess noCertificate({"--listen", "127.0.0.1:0", "--ws", "127.0.0.1:0", "--tls-cert", "/nonexistent/c.pem",
                                "--tls-key", "/nonexistent/k.pem"});
    EXPECT_EQ(noCertificate.Wait(), 1);
}

}  // namespace
}  // namespace ts
