#pragma once
// The thread that reads this instance's Redis channel (pairings made elsewhere for our phones,
// joiners our room owners should greet) and hands each message to a handler. It reconnects with
// a growing back-off when Redis goes away, and stops promptly when asked.
#include "rooms/redis_connection.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace ts {

class ChannelListener {
public:
    using Handler = std::function<void(std::string_view message)>;   // on the listener's thread
    using Log = std::function<void(std::string_view line)>;

    ChannelListener(RedisTarget target, std::string channel, Handler handler, Log log = {});
    ~ChannelListener();
    ChannelListener(const ChannelListener&) = delete;
    ChannelListener& operator=(const ChannelListener&) = delete;

    void Stop();   // wakes and joins the thread; idempotent

private:
    void Run(std::unique_ptr<RedisConnection> connection);
    std::unique_ptr<RedisConnection> Subscribe();
    bool Sleep(int ms);   // false when woken to stop
    void Take(const redisReply& reply);

    RedisTarget target_;
    std::string channel_;
    Handler handler_;
    Log log_;
    int wakeFd_ = -1;     // an eventfd: a write ends every wait
    std::thread thread_;
};

}  // namespace ts
