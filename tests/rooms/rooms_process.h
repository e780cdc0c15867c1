#pragma once
// tapsphere-rooms as a child process, and phones that talk to it over UDP on 127.0.0.1: what the
// program tests and the scale-out tests share.
#include "platform/net/udp_socket.h"
#include "build_settings/build_settings.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/service_request.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ts::test {

using namespace std::chrono_literals;

inline std::string RoomsPath() { return std::string(TS_TEST_BINARY_DIR) + "/tapsphere-rooms"; }

// The program as a child process with its stdout and stderr on pipes; killed if a test forgets.
class RoomsProcess {
public:
    explicit RoomsProcess(std::vector<std::string> args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);   // a test that dies must not leave a service holding ctest's pipe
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
    bool Started() const { return pid_ > 0; }
    int Pid() const { return pid_; }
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
    // The next reply within ms (3 s unless told); empty when none came. Its sender goes to from.
    std::string Reply(int ms = 3000, Endpoint* from = nullptr) {
        pollfd p{socket_->Descriptor(), POLLIN, 0};
        if (poll(&p, 1, ms) != 1) return {};
        char buffer[kMaxDatagram];
        Endpoint sender;
        const auto n = socket_->ReceiveFrom(buffer, sender);
        if (from) *from = sender;
        return n ? std::string(buffer, *n) : std::string();
    }
    int Descriptor() const { return socket_->Descriptor(); }

private:
    WireKeys keys_;
    std::optional<UdpSocket> socket_;
};

inline const WireKeys kBuildKeys = WireKeys::FromSettings(DefaultBuildSettings());

// Starts the program on a system-chosen port and reads where it listens.
inline Endpoint StartAndReadPort(RoomsProcess& rooms) {
    const std::string line = rooms.ReadLine();
    const std::string prefix = "tapsphere-rooms listening on 127.0.0.1:";
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    if (!line.starts_with(prefix)) return {};
    return {kLoopbackAddress, static_cast<uint16_t>(std::stoi(line.substr(prefix.size())))};
}

}  // namespace ts::test
