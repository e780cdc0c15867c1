#pragma once
// The servers the room benchmarks measure against: our UDP echo (the floor any server on the
// service's receive loop stands on, on one socket or several sharing a port) and a private
// redis-server on a free loopback port, pinned where the run says, with nothing saved to disk.
#include "bench_cpus.h"
#include "platform/net/receive_loop.h"
#include "platform/net/udp_socket.h"
#include "rooms/redis_connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ts::bench {

// Every datagram straight back, replies of a batch sent together as the service sends its own.
// With several sockets they share one port and the kernel spreads the senders over them.
class EchoServer {
public:
    explicit EchoServer(int sockets) {
        Endpoint listen{kLoopbackAddress, 0};
        for (int i = 0; i < sockets; ++i) {
            std::string error;
            auto s = UdpSocket::Bind(listen, error, sockets > 1);
            if (!s) std::abort();
            parts_.push_back(std::make_unique<Part>(std::move(*s)));
            listen = parts_.front()->socket.LocalEndpoint();
        }
    }
    Endpoint Where() const { return parts_.front()->socket.LocalEndpoint(); }

private:
    struct Part {
        explicit Part(UdpSocket s)
            : socket(std::move(s)),
              loop(socket,
                   [this](std::span<const char> d, const Endpoint& from) {
                       auto& slot = held[count++ % held.size()];
                       slot.assign(d.data(), d.size());
                       out.push_back({from, slot});
                   },
                   [this] {
                       socket.SendMany(out);
                       out.clear();
                       count = 0;
                   }) {}
        UdpSocket socket;
        std::vector<std::string> held = std::vector<std::string>(64);   // a batch holds at most 64
        std::vector<DatagramOut> out;
        size_t count = 0;
        ReceiveLoop loop;   // last: stopped before what it uses goes
    };
    std::vector<std::unique_ptr<Part>> parts_;
};

// A private redis-server: loopback, a port that was free, nothing saved, files in a temp folder.
class RedisServer {
public:
    explicit RedisServer(const CpuList& cpus) {
        char dir[] = "/tmp/ts-bench-redis.XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        dir_ = dir;
        port_ = FreeTcpPort();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);   // a killed run must not leave a Redis behind
            PinThisThread(cpus);
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, 1), dup2(null, 2);
            const std::string p = std::to_string(port_);
            execlp("redis-server", "redis-server", "--bind", "127.0.0.1", "--port", p.c_str(), "--save", "",
                   "--appendonly", "no", "--dir", dir, static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 250 && !up_; ++i) {   // 5 s at most
            std::string error;
            up_ = RedisConnection::Open(Target(), error) != nullptr;
            if (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~RedisServer() {
        if (pid_ > 0) kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    bool Up() const { return up_; }
    RedisTarget Target() const {
        RedisTarget t;
        t.address = kLoopbackAddress;
        t.port = port_;
        return t;
    }
    // CPU seconds the server has used so far (user and system, from /proc); 0 when unreadable.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');   // the name may hold spaces; the fields follow it
        if (close == std::string::npos) return 0;
        std::istringstream fields(text.substr(close + 2));
        std::string skip;
        for (int i = 3; i < 14; ++i) fields >> skip;   // state .. cmajflt
        unsigned long long user = 0, system = 0;
        fields >> user >> system;
        return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // Our private Redis, nobody else's: every run starts from empty tables.
    bool Forget() const {
        std::string error;
        const auto redis = RedisConnection::Open(Target(), error);
        const std::string_view flush[] = {"FLUSHALL"};
        return redis && redis->Command(flush) != nullptr;
    }

private:
    static uint16_t FreeTcpPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopbackAddress);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

    std::string dir_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
    bool up_ = false;
};

}  // namespace ts::bench
