#include "twoplayer/child_process.h"

#include "platform/net/udp_socket.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace ts::test {

int FreePorts::Next() {
    for (;;) {
        std::string error;
        const auto socket = UdpSocket::Bind({0, 0}, error);
        if (!socket) return 0;
        if (const int port = socket->LocalEndpoint().port; given_.insert(port).second) return port;
    }
}

ChildProcess::ChildProcess(const std::string& program, std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    const std::string path = std::string(TS_TEST_BINARY_DIR) + "/" + program;
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);   // a test that dies must not leave a game holding ctest's pipe
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    out_ = out[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
}

bool ChildProcess::ReadLine(std::string& line, std::chrono::steady_clock::time_point until) {
    for (;;) {
        const size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            lines_.push_back(line);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;   // the end of its output
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

std::string ChildProcess::ReadUntil(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    std::string line;
    while (ReadLine(line, until))
        if (done(line)) return line;
    return {};
}

int ChildProcess::Wait(std::chrono::milliseconds deadline) {
    ReadUntil([](const std::string&) { return false; }, deadline);   // its output to the end
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() > until) return -1;   // the destructor kills it
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ChildProcess::Output() const {
    std::string all;
    for (const auto& l : lines_) all += l + "\n";
    return all;
}

}  // namespace ts::test
