/*
 * Sends Redis commands over a blocking hiredis context and hands back owned replies. Commands
 * collect in the context's output buffer until a flush, or a read that finds no reply buffered,
 * writes them out; replies come back in sending order. A connection error stays set on the
 * context, so later appends, flushes and reads refuse and the owner has to open a new connection.
 */
#include "rooms/redis_connection.h"

#include "platform/net/endpoint.h"

#include <sys/time.h>

#include <vector>

namespace ts {
namespace {

// Splits into seconds and microseconds: 1500 ms gives {1, 500000}.
timeval Millis(int ms) { return {ms / 1000, (ms % 1000) * 1000}; }

}  // namespace

std::string DescribeRedisTarget(const RedisTarget& target) {
    return FormatIPv4(target.address) + ":" + std::to_string(target.port);
}

std::unique_ptr<RedisConnection> RedisConnection::Open(const RedisTarget& target, std::string& error) {
    const std::string host = FormatIPv4(target.address);
    redisContext* c = redisConnectWithTimeout(host.c_str(), target.port, Millis(target.connectMs));
    if (!c) {
        error = "cannot reach Redis at " + DescribeRedisTarget(target) + ": out of memory";
        return nullptr;
    }
    // Owned before err is checked, so every early return below frees the context.
    std::unique_ptr<RedisConnection> connection(new RedisConnection(c));
    if (c->err) {
        error = "cannot reach Redis at " + DescribeRedisTarget(target) + ": " + c->errstr;
        return nullptr;
    }
    if (redisSetTimeout(c, Millis(target.commandMs)) != REDIS_OK) {
        error = "cannot set a timeout on the Redis connection";
        return nullptr;
    }
    if (!target.password.empty()) {
        const std::string_view auth[] = {"AUTH", target.password};
        const RedisReplyPtr r = connection->Command(auth);
        if (!r || r->type == REDIS_REPLY_ERROR) {
            // Redis's own error text names no password; ours does not either.
            error = "Redis at " + DescribeRedisTarget(target) + " refused the password" +
                    (r ? std::string(": ") + std::string(r->str, r->len) : ": " + connection->Error());
            return nullptr;
        }
    }
    return connection;
}

RedisConnection::~RedisConnection() { redisFree(context_); }

bool RedisConnection::Append(std::span<const std::string_view> args) {
    // A bad argument count is refused without breaking the connection.
    if (args.empty() || args.size() > kMaxArgs || Broken()) return false;
    argv_.resize(args.size());
    lengths_.resize(args.size());
    // Only pointers are kept here; hiredis copies the bytes while formatting, so args may go once
    // this returns.
    for (size_t i = 0; i < args.size(); ++i) argv_[i] = args[i].data(), lengths_[i] = args[i].size();
    return redisAppendCommandArgv(context_, static_cast<int>(args.size()), argv_.data(), lengths_.data()) == REDIS_OK;
}

bool RedisConnection::Flush() {
    int done = 0;
    // Each write takes what the socket accepts, waiting at most the command timeout for room.
    while (!done)
        if (Broken() || redisBufferWrite(context_, &done) != REDIS_OK) return false;
    return true;
}

RedisReplyPtr RedisConnection::Read() {
    if (Broken()) return nullptr;
    void* reply = nullptr;
    if (redisGetReply(context_, &reply) != REDIS_OK) return nullptr;
    return RedisReplyPtr(static_cast<redisReply*>(reply));
}

// Reads the oldest outstanding reply, which is this command's only if no earlier one is still
// unread.
RedisReplyPtr RedisConnection::Command(std::span<const std::string_view> args) {
    if (!Append(args)) return nullptr;
    return Read();
}

// One read from the socket, which can wait up to the command timeout if nothing has arrived.
bool RedisConnection::ReadArrived() { return !Broken() && redisBufferRead(context_) == REDIS_OK; }

bool RedisConnection::Buffered() const { return context_->reader && context_->reader->pos < context_->reader->len; }

// Parses buffered bytes without touching the socket. Null also means a failure; Broken() tells the
// two apart.
RedisReplyPtr RedisConnection::NextArrived() {
    void* reply = nullptr;
    if (Broken() || redisGetReplyFromReader(context_, &reply) != REDIS_OK) return nullptr;
    return RedisReplyPtr(static_cast<redisReply*>(reply));
}

}  // namespace ts
