#pragma once
// One connection to Redis, owned: opened with bounded connect and command timeouts (so no call
// waits longer than they allow), commands sent as argument vectors only, replies owned too.
#include <hiredis/hiredis.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct RedisTarget {
    uint32_t address = 0;            // resolved once at start: no name lookup on a serving thread
    uint16_t port = 6379;
    std::string password;            // empty: no AUTH; never logged, never in an error
    int connectMs = 200;
    int commandMs = 250;
};
std::string DescribeRedisTarget(const RedisTarget& target);   // "a.b.c.d:port"

struct RedisReplyFree {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using RedisReplyPtr = std::unique_ptr<redisReply, RedisReplyFree>;

class RedisConnection {
public:
    // The most arguments one command may carry: a batch script call of the largest batch fits.
    static constexpr size_t kMaxArgs = 4096;

    // Connects and authenticates; nullptr and a one-line reason in error.
    static std::unique_ptr<RedisConnection> Open(const RedisTarget& target, std::string& error);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    // Pipelining: Append any number of commands, then Read one reply for each, in order.
    bool Append(std::span<const std::string_view> args);
    bool Flush();                    // sends what was appended, without waiting for replies
    RedisReplyPtr Read();            // nullptr: the connection failed (Broken() from then on)
    RedisReplyPtr Command(std::span<const std::string_view> args);
    bool Broken() const { return context_->err != 0; }
    std::string Error() const { return context_->errstr; }

    // For a subscriber that waits with poll(): the socket, a read of what has arrived, and the
    // replies complete in it.
    int Descriptor() const { return context_->fd; }
    bool ReadArrived();
    bool Buffered() const;           // replies (or a part) already read in: a poll would not see them
    RedisReplyPtr NextArrived();     // nullptr when no whole reply is buffered

private:
    explicit RedisConnection(redisContext* context) : context_(context) {}
    redisContext* context_;
    std::vector<const char*> argv_;  // reused by Append: a batch's call allocates nothing here
    std::vector<size_t> lengths_;
};

}  // namespace ts
