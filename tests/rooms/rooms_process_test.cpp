// tapsphere-rooms as a program on 127.0.0.1: it says its system-chosen port, answers tagged
// requests built by the wire module, refuses bad ones, and stops cleanly on SIGTERM.
#include "platform/net/udp_socket.h"
#include "support/temp_dir.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ts {
namespace {

using namespace std::chrono_literals;

std::string RoomsPath() { return std::string(TS_TEST_BINARY_DIR) + "/tapsphere-rooms"; }

// The program as a child process with its stdout and stderr on pipes; killed if a test forgets.
class RoomsProcess {
public:
    explicit RoomsProcess(std::vector<std::string> args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]), close(err[0]), close(out[1]), close(err[1]);
            std::vector<char*> argv;
            const std::string path = RoomsPath();
            argv.push_back(const_cast<char*>(path.c_str()));
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]), close(err[1]);
        out_ = out[0], err_ = err[0];
    }
    ~RoomsProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
    }

    // The next stdout line, waiting at most 5 s; empty when none came.
    std::string ReadLine() { return ReadLineFrom(out_, outBuffer_); }
    std::string ReadError() { return ReadLineFrom(err_, errBuffer_); }
    void Signal(int sig) { kill(pid_, sig); }
    // Exit code, or -1 when it did not exit within 5 s.
    int Wait() {
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    static std::string ReadLineFrom(int fd, std::string& buffer) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            const size_t nl = buffer.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) != 1) return {};
            char chunk[512];
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer.append(chunk, static_cast<size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool exited_ = false;
    std::string outBuffer_, errBuffer_;
};

// A phone: a socket on 127.0.0.1 that sends tagged requests and reads replies.
class TestPhone {
public:
    explicit TestPhone(const WireKeys& keys) : keys_(keys) {
        std::string error;
        socket_.emplace(std::move(*UdpSocket::Bind({kLoopbackAddress, 0}, error)));
    }
    Endpoint Local() const { return socket_->LocalEndpoint(); }
    void Request(const Endpoint& service, std::string_view body, int mode = 0) {
        const Endpoint me = Local();
        const auto d = BuildServiceRequest(keys_, {mode, "127.0.0.1", me.port, body}, 123);
        ASSERT_TRUE(socket_->SendTo(service, *d));
    }
    void SendRaw(const Endpoint& service, std::string_view bytes) { ASSERT_TRUE(socket_->SendTo(service, bytes)); }
    // The next reply within 3 s; empty when none came.
    std::string Reply() {
        pollfd p{socket_->Descriptor(), POLLIN, 0};
        if (poll(&p, 1, 3000) != 1) return {};
        char buffer[kMaxDatagram];
        Endpoint from;
        const auto n = socket_->ReceiveFrom(buffer, from);
        return n ? std::string(buffer, *n) : std::string();
    }

private:
    WireKeys keys_;
    std::optional<UdpSocket> socket_;
};

const WireKeys kBuildKeys = WireKeys::FromSettings(DefaultBuildSettings());

// Starts the program on a system-chosen port and reads where it listens.
Endpoint StartAndReadPort(RoomsProcess& rooms) {
    const std::string line = rooms.ReadLine();
    const std::string prefix = "tapsphere-rooms listening on 127.0.0.1:";
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    if (!line.starts_with(prefix)) return {};
    return {kLoopbackAddress, static_cast<uint16_t>(std::stoi(line.substr(prefix.size())))};
}

TEST(RoomsProcess, PairsTwoPhonesAndJoinsARoomThenStopsWithItsCountersOnSigterm) {
    RoomsProcess rooms({"--listen", "127.0.0.1:0", "--instance", "7", "--verbose"});
    const Endpoint service = StartAndReadPort(rooms);
    ASSERT_NE(service.port, 0);

    TestPhone ann(kBuildKeys), bob(kBuildKeys);
    ann.Request(service, "000");
    EXPECT_EQ(ann.Reply(), "001");
    ann.Request(service, "001A");
    EXPECT_EQ(ann.Reply(), "002");
    bob.Request(service, "000");
    EXPECT_EQ(bob.Reply(), "001");
    // A searcher is paired once it polls again a second after its first request.
    std::this_thread::sleep_for(1100ms);
    ann.Request(service, "000");
    EXPECT_EQ(ann.Reply(), "002");
    bob.Request(service, "000");
    const std::string toBob = bob.Reply(), toAnn = ann.Reply();
    const auto bobMatch = ParseMatchFound(toBob.substr(3)), annMatch = ParseMatchFound(toAnn.substr(3));
    ASSERT_TRUE(bobMatch) << toBob;
    ASSERT_TRUE(annMatch) << toAnn;
    EXPECT_EQ(toBob.substr(0, 3), "004");
    EXPECT_EQ(annMatch->myIndex, 0);
    EXPECT_EQ(bobMatch->myIndex, 1);
    EXPECT_EQ(annMatch->seed, bobMatch->seed);
    // Both on one address: each is listed by the local endpoint it reported (127.0.0.1 and its port).
    EXPECT_EQ(bobMatch->peers, (std::vector<Endpoint>{ann.Local(), bob.Local()}));
    EXPECT_TRUE(rooms.ReadLine().starts_with("tapsphere-rooms pair host=127.0.0.1,"));

    ann.Request(service, "100", 1);
    const auto room = ParseRoomCreated(ann.Reply().substr(3));
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->roomId.starts_with("7.")) << room->roomId;
    EXPECT_EQ(room->roomId.size(), 8u);
    EXPECT_EQ(room->owner, ann.Local());
    bob.Request(service, "110" + room->roomId, 1);
    EXPECT_EQ(bob.Reply(), "110127.0.0.1," + std::to_string(ann.Local().port));
    EXPECT_EQ(ann.Reply(), "112127.0.0.1," + std::to_string(bob.Local().port));
    bob.Request(service, "1107.000000x", 1);
    EXPECT_EQ(bob.Reply(), "111");

    rooms.Signal(SIGTERM);
    std::string last, line;
    while (!(line = rooms.ReadLine()).empty()) last = line;
    EXPECT_EQ(rooms.Wait(), 0);
    EXPECT_TRUE(last.starts_with("tapsphere-rooms stopped requests=8 bad_tags=0")) << last;
    EXPECT_NE(last.find("pairs=1 rooms_created=1 rooms_joined=1"), std::string::npos) << last;
}

class RoomsSecretTest : public test::TempDirTest {};

TEST_F(RoomsSecretTest, ASecretFileReplacesTheBuildsAndBadTagsGetMinus98) {
    std::ofstream(PathOf("secret")) << "Lan5ecret99\n";
    RoomsProcess rooms({"--listen", "127.0.0.1:0", "--secret-file", PathOf("secret"), "--stats", "1"});
    const Endpoint service = StartAndReadPort(rooms);
    TestPhone stranger(kBuildKeys), friendly(WireKeys("Lan5ecret99", DefaultBuildSettings().hashSeed));
    stranger.Request(service, "000");
    EXPECT_EQ(stranger.Reply(), "-98");
    friendly.Request(service, "000");
    EXPECT_EQ(friendly.Reply(), "001");
    const std::string stats = rooms.ReadLine();
    EXPECT_TRUE(stats.starts_with("tapsphere-rooms stats requests=2 bad_tags=1")) << stats;
    EXPECT_EQ(stats.find("Lan5ecret99"), std::string::npos);
    rooms.Signal(SIGINT);
    EXPECT_EQ(rooms.Wait(), 0);
}

TEST(RoomsProcess, BadFlagsExitTwoWithTheUsageAndATakenPortExitsOne) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--listen"}, {"--listen", "127.0.0.1"}, {"--listen", "127.0.0.1:99999"},
             {"--listen", "localhost:1"}, {"--instance", "-1"}, {"--stats", "0"}, {"--stats", "x"},
             {"--secret-file", "/nonexistent/secret"}}) {
        RoomsProcess rooms(args);
        EXPECT_EQ(rooms.Wait(), 2) << args[0];
        EXPECT_TRUE(rooms.ReadError().starts_with("tapsphere-rooms: ")) << args[0];
        EXPECT_TRUE(rooms.ReadLine().empty());
    }
    RoomsProcess help({"--help"});
    EXPECT_TRUE(help.ReadLine().starts_with("usage: tapsphere-rooms"));
    EXPECT_EQ(help.Wait(), 0);

    std::string error;
    auto taken = UdpSocket::Bind({kLoopbackAddress, 0}, error);
    ASSERT_TRUE(taken);
    RoomsProcess rooms({"--listen", "127.0.0.1:" + std::to_string(taken->LocalEndpoint().port)});
    EXPECT_EQ(rooms.Wait(), 1);
    EXPECT_NE(rooms.ReadError().find("address in use"), std::string::npos);
}

}  // namespace
}  // namespace ts
