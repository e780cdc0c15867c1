#include "platform/net/receive_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace ts {

ReceiveLoop::ReceiveLoop(UdpSocket& socket, Handler handler)
    : socket_(socket), handler_(std::move(handler)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0) std::abort();   // without it the thread could never be stopped safely
    thread_ = std::thread([this] { Run(); });
}

ReceiveLoop::~ReceiveLoop() {
    Stop();
    ::close(wakeFd_);
}

void ReceiveLoop::Stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void ReceiveLoop::Run() {
    char buffer[kMaxDatagram];
    pollfd fds[2] = {{socket_.Descriptor(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!fds[0].revents) continue;
        Endpoint from;
        // Drain what is waiting, but look at the wake-up again between bursts so a flood
        // cannot hold Stop() off.
        for (int burst = 0; burst < 64; ++burst) {
            const auto size = socket_.ReceiveFrom(buffer, from);
            if (!size) break;
            try {
                handler_(std::span<const char>(buffer, *size), from);
            } catch (...) {
            }
        }
    }
}

}  // namespace ts
