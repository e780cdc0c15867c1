#pragma once
// The room service the desktop game runs itself when none is named: on 127.0.0.1 at the
// service port, so that two windows on one machine play each other with no set-up. When the
// port is taken, another copy of the game (or a tapsphere-rooms) already serves there.
#include "platform/net/endpoint.h"
#include "twoplayer/wire/wire_keys.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace ts {

class RoomServer;

class EmbeddedRooms {
public:
    EmbeddedRooms(WireKeys keys, Endpoint listen);
    ~EmbeddedRooms();
    EmbeddedRooms(const EmbeddedRooms&) = delete;
    EmbeddedRooms& operator=(const EmbeddedRooms&) = delete;

    // Starts the service unless it runs already; false (and nothing started) when the port is
    // taken. Cheap to call again.
    bool EnsureStarted();
    bool Running() const { return server_ != nullptr; }

private:
    void TickLoop();

    WireKeys keys_;
    Endpoint listen_;
    std::unique_ptr<RoomServer> server_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread ticker_;   // expires rooms and searchers while no traffic comes
};

}  // namespace ts
