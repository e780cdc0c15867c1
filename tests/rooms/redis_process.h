#pragma once
// A private redis-server for a test: on 127.0.0.1, on a port that was free, in a temp folder,
// with nothing saved to disk; stopped (and started again, on the same port) when the test says,
// and always stopped when the object goes.
#include "rooms/redis_connection.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <thread>

namespace ts::test {

inline bool RedisServerInstalled() { return std::system("command -v redis-server >/dev/null 2>&1") == 0; }

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
inline uint16_t FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F000001u);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

class RedisProcess {
public:
    // dir: the test's temp folder; password: empty for none (it goes into a config file there).
    explicit RedisProcess(std::string dir, std::string password = {})
        : dir_(std::move(dir)), password_(std::move(password)), port_(FreeTcpPort()) {
        std::ofstream conf(dir_ + "/redis.conf");
        conf << "bind 127.0.0.1\nport " << port_ << "\nsave \"\"\nappendonly no\ndir " << dir_
             << "\nlogfile " << dir_ << "/redis.log\n";
        if (!password_.empty()) conf << "requirepass " << password_ << "\n";
    }
    ~RedisProcess() { Stop(); }
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    // Starts it and waits (at most 5 s) until it answers; false when it did not.
    bool Start() {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);   // a killed run must not leave a Redis behind
            const int null = ::open("/dev/null", O_RDWR);
            dup2(null, 1), dup2(null, 2);
            const std::string conf = dir_ + "/redis.conf";
            execlp("redis-server", "redis-server", conf.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 250; ++i) {
            std::string error;
            if (auto c = RedisConnection::Open(Target(), error)) {
                const std::string_view ping[] = {"PING"};
                if (const RedisReplyPtr r = c->Command(ping); r && r->type == REDIS_REPLY_STATUS) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);   // nothing to save; the quickest stop is the surest
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    uint16_t Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    RedisTarget Target() const {
        RedisTarget t;
        t.address = 0x7F000001u;
        t.port = port_;
        t.password = password_;
        return t;
    }

private:
    std::string dir_, password_;
    uint16_t port_;
    pid_t pid_ = -1;
};

}  // namespace ts::test
