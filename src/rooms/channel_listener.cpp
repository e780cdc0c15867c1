/*
 * Keeps one subscribed Redis connection on a background thread and passes each message's payload
 * to the handler. The constructor makes the first attempt on the caller's thread, then Run owns
 * the connection and goes round subscribing, waiting and reading. Both of its waits also watch
 * wakeFd_, through which Stop ends the thread. Messages published while the connection is down are
 * not delivered later, as Redis pub/sub keeps none.
 */
#include "rooms/channel_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace ts {

ChannelListener::ChannelListener(RedisTarget target, std::string channel, Handler handler, Log log)
    : target_(std::move(target)), channel_(std::move(channel)), handler_(std::move(handler)), log_(std::move(log)),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0) std::abort();   // without it the thread could never be stopped
    // The first try here, so that a service that says it is up already hears its channel.
    thread_ = std::thread([this, first = Subscribe()]() mutable { Run(std::move(first)); });
}

ChannelListener::~ChannelListener() {
    // The join comes first: Run polls the descriptor until it returns.
    Stop();
    ::close(wakeFd_);
}

// Not to be called from the handler, which runs on the very thread joined here.
void ChannelListener::Stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    // Nothing reads the eventfd, so one write leaves it readable for good and a wait that starts
    // later ends at once too.
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
}

bool ChannelListener::Sleep(int ms) {
    pollfd wake{wakeFd_, POLLIN, 0};
    // A timeout (0) and an interrupted poll (-1) both count as slept; the latter only brings the
    // next attempt forward.
    return ::poll(&wake, 1, ms) <= 0 || !(wake.revents & POLLIN);
}

std::unique_ptr<RedisConnection> ChannelListener::Subscribe() {
    std::string error;
    auto connection = RedisConnection::Open(target_, error);
    if (!connection) return nullptr;
    const std::string_view subscribe[] = {"SUBSCRIBE", channel_};
    const RedisReplyPtr r = connection->Command(subscribe);
    if (!r || r->type != REDIS_REPLY_ARRAY) return nullptr;
    return connection;
}

void ChannelListener::Take(const redisReply& r) {
    // A published message is an array of three: the word "message", the channel, the payload. The
    // channel goes unchecked, since only one is subscribed.
    if (r.type != REDIS_REPLY_ARRAY || r.elements != 3 || !r.element[0] || !r.element[2]) return;
    const redisReply& kind = *r.element[0];
    const redisReply& payload = *r.element[2];
    if (kind.type != REDIS_REPLY_STRING || std::string_view(kind.str, kind.len) != "message") return;
    if (payload.type != REDIS_REPLY_STRING) return;
    try {
        handler_(std::string_view(payload.str, payload.len));
    } catch (...) {   // nothing crosses the thread
    }
}

void ChannelListener::Run(std::unique_ptr<RedisConnection> connection) {
    int backoff = 100;
    for (;;) {
        if (!connection) {
            connection = Subscribe();
            if (!connection) {
                if (!Sleep(backoff)) return;
                // Failed attempts wait 100, 200, 400, 800, 1600 and then 2000 ms each; a
                // successful subscription starts again at 100.
                backoff = std::min(backoff * 2, 2000);
                continue;
            }
            backoff = 100;
        }
        pollfd fds[2] = {{connection->Descriptor(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the socket, so a stop wins over messages that have already arrived.
        if (fds[1].revents) return;
        if (!fds[0].revents) continue;
        if (!connection->ReadArrived()) {
            if (log_) log_("redis channel lost: " + connection->Error());
            // The next round subscribes again at once; the back-off starts only if that fails.
            connection.reset();
            continue;
        }
        // One read takes at most a chunk of the socket, so this ends after a bounded number.
        while (const RedisReplyPtr r = connection->NextArrived()) Take(*r);
    }
}

}  // namespace ts
