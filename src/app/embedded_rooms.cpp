// Running a room service inside the desktop game when none is named.
#include "app/embedded_rooms.h"

#include "rooms/room_server.h"

#include <chrono>

namespace ts {

EmbeddedRooms::EmbeddedRooms(WireKeys keys, Endpoint listen) : keys_(std::move(keys)), listen_(listen) {}

EmbeddedRooms::~EmbeddedRooms() {
    {
        // Under the mutex, the flag cannot change between the ticker's check and its sleep, which
        // would lose the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined before Stop so that no Tick reaches a stopped server; not joinable if nothing was
    // started.
    if (ticker_.joinable()) ticker_.join();
    if (server_) server_->Stop();
}

bool EmbeddedRooms::EnsureStarted() {
    if (server_) return true;
    std::string error;
    server_ = RoomServer::Start(listen_, keys_, RoomServiceConfig{}, error);
    if (!server_) return false;
    ticker_ = std::thread([this] { TickLoop(); });
    return true;
}

void EmbeddedRooms::TickLoop() {
    // wait_for gives false after a second without stopping, so Tick runs about once a second.
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) server_->Tick();
}

}  // namespace ts
