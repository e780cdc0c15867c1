// The receive thread of a UDP socket.
#include "platform/net/receive_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace ts {

ReceiveLoop::ReceiveLoop(UdpSocket& socket, Handler handler, BatchEnd batchEnd, Idle idle)
    : socket_(socket), handler_(std::move(handler)), batchEnd_(std::move(batchEnd)), idle_(std::move(idle)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0) std::abort();   // without it the thread could never be stopped safely
    thread_ = std::thread([this] { Run(); });
}

ReceiveLoop::ReceiveLoop(UdpSocket& socket, BatchHandler batch, Idle idle)
    : socket_(socket), batch_(std::move(batch)), idle_(std::move(idle)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0) std::abort();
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
    constexpr size_t kBatch = 64;   // as many as one recvmmsg of UdpSocket takes
    const std::unique_ptr<ReceivedDatagram[]> batch(new ReceivedDatagram[kBatch]);   // once per thread
    pollfd fds[2] = {{socket_.Descriptor(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const auto idle = [this] {
        try {
            if (idle_) idle_();
        } catch (...) {
        }
    };
    bool drained = true;   // the last read found the socket empty: the idle call was made
    for (;;) {
        // Not drained: only look, so the idle call comes before any real wait.
        const int ready = ::poll(fds, 2, drained ? -1 : 0);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!fds[0].revents) {
            if (!drained) drained = true, idle();
            continue;
        }
        // Drain what is waiting, but look at the wake-up again between bursts so a flood
        // cannot hold Stop() off.
        size_t count = 0;
        for (int burst = 0; burst < 8; ++burst) {
            count = socket_.ReceiveMany({batch.get(), kBatch});
            if (count == 0) break;
            Take({batch.get(), count});
        }
        drained = count == 0;
        if (drained) idle();
    }
}

void ReceiveLoop::Take(std::span<const ReceivedDatagram> batch) {
    if (batch_) {
        try {
            batch_(batch);
        } catch (...) {
        }
        return;
    }
    for (const ReceivedDatagram& d : batch) {
        try {
            handler_(std::span<const char>(d.bytes, d.size), d.from);
        } catch (...) {
        }
    }
    try {
        if (batchEnd_) batchEnd_();
    } catch (...) {
    }
}

}  // namespace ts
