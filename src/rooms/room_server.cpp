#include "rooms/room_server.h"

#include "rooms/instance_message.h"
#include "rooms/secure_random.h"

namespace ts {
namespace {

// Requests gathered before a round trip to the shared tables starts while more are waiting:
// fewer, larger round trips cost the store and us fewer system calls and wake-ups per request.
constexpr size_t kRoundTripBatch = 128;

}  // namespace

std::unique_ptr<RoomServer> RoomServer::Start(const Endpoint& listen, WireKeys keys, const RoomServiceConfig& config,
                                              std::string& error, RoomService::Log log, SharedStore shared) {
    const bool sharing = shared.tables != nullptr;
    auto socket = UdpSocket::Bind(listen, error, sharing);
    if (!socket) return nullptr;
    std::unique_ptr<RoomServer> server(
        new RoomServer(std::move(*socket), std::move(keys), config, std::move(log), std::move(shared.tables)));
    RoomServer* s = server.get();
    if (sharing)
        server->listener_ = std::make_unique<ChannelListener>(
            shared.channel, InstanceChannel(config.instance), [s](std::string_view m) { s->Deliver(m); },
            std::move(shared.warn));
    server->loop_ = std::make_unique<ReceiveLoop>(
        server->socket_, [s](std::span<const char> d, const Endpoint& from) { s->OnDatagram(d, from); },
        [s] { s->SendReplies(false); }, [s] { s->SendReplies(true); });
    return server;
}

RoomServer::RoomServer(UdpSocket socket, WireKeys keys, const RoomServiceConfig& config, RoomService::Log log,
                       std::unique_ptr<SharedTables> tables)
    : socket_(std::move(socket)), tables_(std::move(tables)), service_(std::move(keys), config, SecureRandom64, std::move(log)) {
    service_.UseSharedTables(tables_.get());
}

RoomServer::~RoomServer() { Stop(); }

void RoomServer::Stop() {
    if (loop_) loop_->Stop();
    if (listener_) listener_->Stop();
}

double RoomServer::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RoomServer::OnDatagram(std::span<const char> datagram, const Endpoint& from) {
    std::lock_guard lock(mutex_);
    service_.Handle(datagram, from, Now(), out_);
}

// The replies of a whole batch leave in one system call where the system allows. With shared
// tables a batch's round trip overlaps the reading of the next one; when nothing more is waiting
// (idle) every started batch is answered before the thread waits.
void RoomServer::SendReplies(bool idle) {
    {
        std::lock_guard lock(mutex_);
        if (idle) service_.Complete(Now(), out_);
        else if (service_.WaitingForTables() >= kRoundTripBatch) service_.Overlap(Now(), out_);
    }
    if (out_.empty()) return;
    sending_.clear();
    for (const Outgoing& o : out_) sending_.push_back({o.to, o.text});
    socket_.SendMany(sending_);
    out_.clear();
}

// From the listener's thread: what another instance asks us to send to one of our phones.
void RoomServer::Deliver(std::string_view message) {
    std::vector<Outgoing> out;
    {
        std::lock_guard lock(mutex_);
        service_.Deliver(message, Now(), out);
    }
    for (const Outgoing& o : out) socket_.SendTo(o.to, o.text);
}

RoomCounters RoomServer::Counters() const {
    std::lock_guard lock(mutex_);
    return service_.Counters();
}

void RoomServer::Tick() {
    std::vector<Outgoing> out;
    {
        std::lock_guard lock(mutex_);
        service_.Tick(Now(), out);
    }
    for (const Outgoing& o : out) socket_.SendTo(o.to, o.text);
}

}  // namespace ts
