#include "rooms/room_server.h"

#include "rooms/instance_message.h"
#include "rooms/secure_random.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace ts {
namespace {

// How long the tables thread waits, without the lock, for a started batch's answers to begin to
// arrive before it takes the lock and reads them (Finish then waits the rest, within the store's
// own timeout). Short, so Stop is never held up for long.
constexpr int kAnswerPollMs = 10;

// Requests waiting for the shared tables past which a receive thread lets the tables thread
// start them before it handles more, the datagrams waiting in its socket meanwhile: the service
// would otherwise run the round trip itself, on the receive thread and under the lock, when
// it holds 1,024. Bounded too, so a store that stops answering cannot hold the thread for good.
constexpr size_t kTablesBacklog = 960;
constexpr auto kBacklogWait = std::chrono::milliseconds(50);

void WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, kAnswerPollMs) < 0 && errno == EINTR) {
    }
}

}  // namespace

std::unique_ptr<RoomServer> RoomServer::Start(const Endpoint& listen, WireKeys keys, const RoomServiceConfig& config,
                                              std::string& error, RoomService::Log log, SharedStore shared,
                                              int receiveThreads) {
    const bool sharing = shared.tables != nullptr;
    const int threads = std::clamp(receiveThreads, 1, kMaxReceiveThreads);
    std::vector<std::unique_ptr<Receiver>> receivers;
    Endpoint at = listen;
    for (int i = 0; i < threads; ++i) {
        auto socket = UdpSocket::Bind(at, error, sharing || threads > 1);
        if (!socket) return nullptr;
        receivers.push_back(std::make_unique<Receiver>(std::move(*socket)));
        at = receivers.front()->socket.LocalEndpoint();   // the port the system picked for the first
    }
    std::unique_ptr<RoomServer> server(
        new RoomServer(std::move(receivers), std::move(keys), config, std::move(log), std::move(shared.tables)));
    RoomServer* s = server.get();
    if (sharing) {
        server->listener_ = std::make_unique<ChannelListener>(
            shared.channel, InstanceChannel(config.instance), [s](std::string_view m) { s->Deliver(m); },
            std::move(shared.warn));
        server->lanes_ = std::make_unique<ReplyLanes>(server->receivers_.front()->socket, threads);
        server->tablesThread_ = std::thread([s] { s->RunTables(); });
    }
    for (const auto& r : server->receivers_) {
        Receiver* own = r.get();
        r->loop = std::make_unique<ReceiveLoop>(
            r->socket, [s, own](std::span<const ReceivedDatagram> batch) { s->OnBatch(*own, batch); });
    }
    return server;
}

RoomServer::RoomServer(std::vector<std::unique_ptr<Receiver>> receivers, WireKeys keys,
                       const RoomServiceConfig& config, RoomService::Log log, std::unique_ptr<SharedTables> tables)
    : receivers_(std::move(receivers)), tables_(std::move(tables)),
      service_(std::move(keys), config, SecureRandom64, std::move(log)) {
    service_.UseSharedTables(tables_.get());
}

RoomServer::~RoomServer() { Stop(); }

void RoomServer::Stop() {
    for (const auto& r : receivers_)
        if (r->loop) r->loop->Stop();
    if (tablesThread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        tablesWake_.notify_one();
        tablesThread_.join();
    }
    if (listener_) listener_->Stop();
}

double RoomServer::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// One lock for the whole batch; the replies leave after it, in one system call where the
// system allows, while the other threads use the service.
void RoomServer::OnBatch(Receiver& r, std::span<const ReceivedDatagram> batch) {
    {
        std::unique_lock lock(mutex_);
        for (const ReceivedDatagram& d : batch) {
            if (tables_ && service_.WaitingForTables() >= kTablesBacklog) {
                tablesWake_.notify_one();
                tablesTook_.wait_for(lock, kBacklogWait, [&] { return service_.WaitingForTables() < kTablesBacklog; });
            }
            try {
                service_.Handle(std::span<const char>(d.bytes, d.size), d.from, Now(), r.out);
            } catch (...) {   // one request's failure (out of memory) must not drop the rest
            }
        }
        if (tablesAsleep_ && service_.WaitingForTables() > 0) tablesWake_.notify_one();
    }
    Send(r.out, r.sending);
}

void RoomServer::Send(std::vector<Outgoing>& out, std::vector<DatagramOut>& sending) const {
    if (out.empty()) return;
    sending.clear();
    for (const Outgoing& o : out) sending.push_back({o.to, o.text});
    receivers_.front()->socket.SendMany(sending);
    out.clear();
}

// The round trips to the shared tables: whatever waits when the last batch's answers arrive is
// started as the next one before those answers are read, so the store works on it while this
// thread answers, and batches grow with the load (the store cuts them into bounded calls) while
// one request alone waits for no others. The thread waits for the answers without the lock, so
// the receive threads read, handle and answer meanwhile; the answers are read and sent in the
// order the requests came, on lanes that keep each phone's order.
void RoomServer::RunTables() {
    std::vector<Outgoing> out;
    bool started = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        tablesAsleep_ = true;
        tablesWake_.wait(lock, [&] { return stopping_ || started || service_.WaitingForTables() > 0; });
        tablesAsleep_ = false;
        if (stopping_) return;
        started = service_.WaitingForTables() > 0;
        try {
            if (started) service_.Pipeline(Now(), out);   // starts what waits, answers the last batch
            else service_.Complete(Now(), out);
        } catch (...) {
        }
        tablesTook_.notify_all();
        const int answers = started ? tables_->AnswerDescriptor() : -1;
        lock.unlock();
        lanes_->Send(out);
        if (answers >= 0) WaitReadable(answers);
        lock.lock();
    }
}

// From the listener's thread: what another instance asks us to send to one of our phones.
void RoomServer::Deliver(std::string_view message) {
    std::vector<Outgoing> out;
    {
        std::lock_guard lock(mutex_);
        service_.Deliver(message, Now(), out);
    }
    for (const Outgoing& o : out) receivers_.front()->socket.SendTo(o.to, o.text);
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
    for (const Outgoing& o : out) receivers_.front()->socket.SendTo(o.to, o.text);
}

}  // namespace ts
