#include "rooms/room_server.h"

#include "rooms/secure_random.h"

namespace ts {

std::unique_ptr<RoomServer> RoomServer::Start(const Endpoint& listen, WireKeys keys, const RoomServiceConfig& config,
                                              std::string& error, RoomService::Log log) {
    auto socket = UdpSocket::Bind(listen, error);
    if (!socket) return nullptr;
    std::unique_ptr<RoomServer> server(new RoomServer(std::move(*socket), std::move(keys), config, std::move(log)));
    RoomServer* s = server.get();
    server->loop_ = std::make_unique<ReceiveLoop>(
        server->socket_, [s](std::span<const char> d, const Endpoint& from) { s->OnDatagram(d, from); },
        [s] { s->SendReplies(); });
    return server;
}

RoomServer::RoomServer(UdpSocket socket, WireKeys keys, const RoomServiceConfig& config, RoomService::Log log)
    : socket_(std::move(socket)), service_(std::move(keys), config, SecureRandom64, std::move(log)) {}

RoomServer::~RoomServer() { Stop(); }

void RoomServer::Stop() {
    if (loop_) loop_->Stop();
}

double RoomServer::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RoomServer::OnDatagram(std::span<const char> datagram, const Endpoint& from) {
    std::lock_guard lock(mutex_);
    service_.Handle(datagram, from, Now(), out_);
}

// The replies of a whole batch leave in one system call where the system allows.
void RoomServer::SendReplies() {
    sending_.clear();
    for (const Outgoing& o : out_) sending_.push_back({o.to, o.text});
    socket_.SendMany(sending_);
    out_.clear();
}

RoomCounters RoomServer::Counters() const {
    std::lock_guard lock(mutex_);
    return service_.Counters();
}

void RoomServer::Tick() {
    std::lock_guard lock(mutex_);
    service_.Tick(Now());
}

}  // namespace ts
