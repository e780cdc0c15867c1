// The WebSocket door on Beast over Asio: one thread, one io_context, a coroutine per page for
// its handshake and reads, and two beside it for the page's UDP socket and its outbox.
#include "rooms/ws_relay.h"

#include "rooms/secure_random.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace ts {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;
using boost::system::error_code;

namespace {

// Caps both the read buffer and the parser's header in Upgrade, so a client that keeps sending
// header bytes fails the read instead of growing memory.
constexpr size_t kMaxRequestBytes = 4096;   // the upgrade request: a browser's is well under 1 KiB
constexpr auto kRetryAccept = std::chrono::milliseconds(50);   // out of descriptors: let some close

bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

// The key a client sends is 16 random bytes in base64: 22 characters and "==".
bool IsWebSocketKey(std::string_view key) {
    if (key.size() != 24 || !key.ends_with("==")) return false;
    return std::all_of(key.begin(), key.end() - 2, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    });
}

std::chrono::steady_clock::duration Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

// Arguments pair with the names by position alone. All are the same type, so two swapped ones
// still compile and print under each other's name.
std::string FormatRelayCounters(const RelayCounters& c) {
    return fmt::format("ws_open={} ws_accepted={} ws_refused_busy={} ws_bad_handshake={} ws_origin_refused={} "
                       "ws_closed_idle={} ws_oversized={} ws_text={} ws_ping_floods={} ws_bad_size={} ws_unpaired={} "
                       "ws_rate_limited={} ws_to_udp={} ws_to_page={} ws_strangers={} ws_queue_full={}",
                       c.open, c.accepted, c.refusedBusy, c.badHandshake, c.originRefused, c.closedIdle, c.oversized,
                       c.textFrames, c.pingFloods, c.badSize, c.unpaired, c.rateLimited, c.toUdp, c.toPage, c.strangers,
                       c.queueFull);
}

// One page: its WebSocket, the UDP socket that stands for it, and what waits to be written.
template <class Stream>
struct Page {
    // The arguments go through the WebSocket stream to the layer below it: a TCP socket for ws, a
    // TCP socket and the TLS context for wss.
    template <class... Args>
    Page(asio::io_context& io, Args&&... args) : ws(std::forward<Args>(args)...), socket(io), wake(io) {}

    websocket::stream<Stream> ws;
    udp::socket socket;   // the page's UDP socket
    asio::steady_timer wake;   // the writer sleeps on it while the outbox is empty
    // Empty until Upgrade has bound the UDP socket, because the link needs that port. Relay and
    // FromUdp use it unchecked, so it must be set before either starts.
    std::optional<PageLink> link;
    // FromUdp adds at the back and Writer takes from the front; both run on the io thread, so
    // there is no lock.
    std::deque<std::string> outbox;
    bool closing = false;
    bool flooded = false;
    int pings = 0;
    double pingSecond = 0;

    // Ends the two helper coroutines as well as the connection. closing is set first so that
    // Writer, woken by the cancel, and FromUdp, woken by the socket's close, see it and return;
    // their shared pointers keep the Page alive until then. Errors are ignored, since a page
    // refused early never opened its UDP socket.
    void Close() {
        closing = true;
        error_code ec;
        socket.close(ec);
        wake.cancel();
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws).socket().close(ec);
    }
};

struct WsRelay::Impl {
    asio::io_context io{1};   // first: destroyed last, after every socket made on it
    tcp::acceptor acceptor{io};
    std::optional<asio::ssl::context> tls;
    RelayConfig config;
    // Each PageLink holds a reference to these keys, so they must stay in place for as long as
    // pages are served.
    WireKeys keys;
    Log log;
    std::function<uint64_t()> random = PooledSecureRandom();
    std::unordered_map<uint32_t, size_t> perAddress;   // io thread only
    size_t live = 0;
    // Guards counters alone: the io thread writes them while Counters() may read from another
    // thread.
    mutable std::mutex countersMutex;
    RelayCounters counters;
    // Now() counts from here, which matches the zero that a PageLink budget and a page's ping
    // window start from.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::thread thread;

    Impl(const RelayConfig& c, WireKeys k, Log l) : config(c), keys(std::move(k)), log(std::move(l)) {}

    double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
    void Count(uint64_t RelayCounters::*field, uint64_t n = 1) {
        std::lock_guard lock(countersMutex);
        counters.*field += n;
    }
    void Say(std::string_view line) {
        if (log) log(line);
    }
    // Origins are compared as whole strings, so another scheme, port or letter case is a different
    // origin. The loopback exemption looks at the peer's address, not at the header.
    bool OriginAllowed(std::string_view origin, uint32_t peer) const {
        if (config.anyOriginOnLoopback && IsLoopback(peer)) return true;
        return std::find(config.origins.begin(), config.origins.end(), origin) != config.origins.end();
    }

    asio::awaitable<void> Accept();
    asio::awaitable<void> Serve(tcp::socket socket);
    template <class Stream>
    asio::awaitable<void> Upgrade(std::shared_ptr<Page<Stream>> page, uint32_t peer, uint32_t local);
    template <class Stream>
    asio::awaitable<void> Relay(std::shared_ptr<Page<Stream>> page);
    template <class Stream>
    asio::awaitable<void> FromUdp(std::shared_ptr<Page<Stream>> page);
    template <class Stream>
    asio::awaitable<void> Writer(std::shared_ptr<Page<Stream>> page);
};

asio::awaitable<void> WsRelay::Impl::Accept() {
    for (;;) {
        error_code ec;
        tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        // A closed acceptor ends the loop; any other error is taken as passing and tried again.
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
        if (ec) {
            // The connection that could not be accepted may still be pending, so an immediate
            // retry could fail again at once and spin the only thread.
            asio::steady_timer wait(io, kRetryAccept);
            co_await wait.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        // Each connection runs on its own, so a slow handshake does not hold up the next accept.
        asio::co_spawn(io, Serve(std::move(socket)), asio::detached);
    }
}

// The caps first, before a byte is read: a flood of connections costs one accept and a close each.
asio::awaitable<void> WsRelay::Impl::Serve(tcp::socket socket) {
    error_code ec;
    const auto remote = socket.remote_endpoint(ec);
    const auto local = socket.local_endpoint(ec);
    if (ec || !remote.address().is_v4()) co_return;
    const uint32_t peer = remote.address().to_v4().to_uint();
    // The lookup creates a zero entry for a new address. With perAddress at 64, the 65th
    // connection finds 64 here and is refused.
    size_t& fromPeer = perAddress[peer];
    if (live >= config.maxConnections || fromPeer >= config.perAddress) {
        // Refused by the total cap with nothing open: the entry just made is removed, or the map
        // would grow with each new address turned away.
        if (fromPeer == 0) perAddress.erase(peer);
        Count(&RelayCounters::refusedBusy);
        Say(fmt::format("ws refused {}: too many connections", FormatIPv4(peer)));
        co_return;
    }
    ++live, ++fromPeer;
    Count(&RelayCounters::open);
    socket.set_option(tcp::no_delay(true), ec);   // positions go 20 a second: none may wait for an ack
    const uint32_t localAddress = local.address().to_v4().to_uint();
    if (tls) {
        auto page = std::make_shared<Page<beast::ssl_stream<beast::tcp_stream>>>(io, std::move(socket), *tls);
        // This deadline covers the TLS handshake alone. Upgrade sets a new one for the HTTP
        // request, so at 5 seconds a wss page gets up to 5 for each.
        beast::get_lowest_layer(page->ws).expires_after(Seconds(config.handshakeSeconds));
        co_await page->ws.next_layer().async_handshake(asio::ssl::stream_base::server,
                                                       asio::redirect_error(asio::use_awaitable, ec));
        if (ec) Count(&RelayCounters::badHandshake);
        else co_await Upgrade(page, peer, localAddress);
        // Upgrade returns only when the page is refused or its Relay has ended, so this is the one
        // place where a TLS page is torn down.
        page->Close();
    } else {
        auto page = std::make_shared<Page<beast::tcp_stream>>(io, std::move(socket));
        co_await Upgrade(page, peer, localAddress);
        page->Close();
    }
    {
        // Count only adds, so the number of open connections is lowered by hand under the same
        // mutex.
        std::lock_guard lock(countersMutex);
        --counters.open;
    }
    --live;
    // Undoes the increment made on entry; dropping the entry at zero keeps the map to addresses
    // with a connection open.
    if (--perAddress[peer] == 0) perAddress.erase(peer);
}

// The HTTP upgrade, read with a size cap and a deadline; anything else is answered and closed.
template <class Stream>
asio::awaitable<void> WsRelay::Impl::Upgrade(std::shared_ptr<Page<Stream>> page, uint32_t peer, uint32_t local) {
    auto& ws = page->ws;
    error_code ec;
    beast::flat_buffer buffer(kMaxRequestBytes);
    http::request_parser<http::empty_body> parser;
    parser.header_limit(kMaxRequestBytes);
    beast::get_lowest_layer(ws).expires_after(Seconds(config.handshakeSeconds));
    // The request is read here and not by the WebSocket stream, so that key and origin can be
    // judged first and a refusal can be sent as plain HTTP.
    co_await http::async_read(ws.next_layer(), buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
        Count(&RelayCounters::badHandshake);
        Say(fmt::format("ws refused {}: not a WebSocket request ({})", FormatIPv4(peer), ec.message()));
        co_return;
    }
    const auto& request = parser.get();
    const bool upgrade = websocket::is_upgrade(request) && IsWebSocketKey(request[http::field::sec_websocket_key]);
    const bool origin = OriginAllowed(request[http::field::origin], peer);
    if (!upgrade || !origin) {
        // A request that fails both checks counts as a bad handshake; originRefused means that the
        // upgrade itself was in order.
        Count(upgrade ? &RelayCounters::originRefused : &RelayCounters::badHandshake);
        Say(fmt::format("ws refused {}: {}", FormatIPv4(peer), upgrade ? "origin not allowed" : "no upgrade"));
        // A good upgrade from a wrong origin gets 403, an upgrade with a malformed key 400, and a
        // plain request 426.
        const auto status = upgrade                              ? http::status::forbidden
                            : websocket::is_upgrade(request) ? http::status::bad_request
                                                             : http::status::upgrade_required;
        http::response<http::string_body> refusal{status, request.version()};
        refusal.set(http::field::connection, "close");
        refusal.body() = upgrade ? "origin not allowed\n" : "this port speaks WebSocket only\n";
        refusal.prepare_payload();
        co_await http::async_write(ws.next_layer(), refusal, asio::redirect_error(asio::use_awaitable, ec));
        co_return;
    }
    // The WebSocket stream runs its own timers from here on; the TCP deadline left armed would cut
    // off a healthy page.
    beast::get_lowest_layer(ws).expires_never();
    // The last field turns off Beast's own keep-alive pings, so a silent page does time out after
    // idleSeconds unless it sends something, such as its empty message.
    websocket::stream_base::timeout timeouts{Seconds(config.handshakeSeconds), Seconds(config.idleSeconds), false};
    ws.set_option(timeouts);
    // A longer message fails the read with message_too_big, which Relay counts as oversized.
    ws.read_message_max(kMaxRelayMessage);
    // Each relayed datagram leaves as one whole frame, and as binary, since its bytes need not be
    // valid UTF-8.
    ws.auto_fragment(false);
    ws.binary(true);
    Page<Stream>* p = page.get();
    // Runs inside the page's reads. It holds a raw pointer because the Page owns the stream that
    // owns this callback; a shared pointer would be a cycle that never frees the Page.
    ws.control_callback([this, p](websocket::frame_type kind, beast::string_view) {
        if (kind != websocket::frame_type::ping || p->flooded) return;
        const double now = Now();
        // A window opens at the first ping a second or more after the last one opened. With a
        // limit of 8, the ninth ping inside a window ends the page.
        if (now - p->pingSecond >= 1) p->pingSecond = now, p->pings = 0;
        if (++p->pings <= config.maxPingsPerSecond) return;
        // Relay checks this flag before the error code, since the shutdown itself looks like any
        // lost connection.
        p->flooded = true;   // the read in progress ends at the shutdown
        error_code ignored;
        beast::get_lowest_layer(p->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    });
    co_await ws.async_accept(request, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
        Count(&RelayCounters::badHandshake);
        Say(fmt::format("ws refused {}: bad WebSocket handshake ({})", FormatIPv4(peer), ec.message()));
        co_return;
    }
    // The page's own socket, on the address it reached us on when the service answers on all.
    const uint32_t address = config.service.address != 0 ? config.service.address : local;
    page->socket.open(udp::v4(), ec);
    // Port 0 lets the system pick a free port, which is read back below as the page's endpoint.
    // Each step runs only if the one before it worked, so ec keeps the first error.
    if (!ec) page->socket.bind(udp::endpoint(asio::ip::address_v4(address), 0), ec);
    // Relay sends synchronously on the only thread; with a full send buffer the call must fail at
    // once rather than stall every page.
    if (!ec) page->socket.non_blocking(true, ec);
    if (ec) {
        Say(fmt::format("ws closed {}: no UDP socket ({})", FormatIPv4(peer), ec.message()));
        co_return;
    }
    const Endpoint self{address, page->socket.local_endpoint(ec).port()};
    page->link.emplace(keys, self, Endpoint{address, config.service.port}, config.budget, random);
    Count(&RelayCounters::accepted);
    // Queued before Writer and FromUdp start, so the page learns its own endpoint before any
    // datagram reaches it.
    page->outbox.push_back(page->link->Hello());
    asio::co_spawn(io, Writer(page), asio::detached);
    asio::co_spawn(io, FromUdp(page), asio::detached);
    // Awaited, unlike the other two: its end is the page's end, and Serve then closes the rest.
    co_await Relay(page);
}

// The page's messages, each to the service or a phone beside it, until it closes or breaks a rule.
template <class Stream>
asio::awaitable<void> WsRelay::Impl::Relay(std::shared_ptr<Page<Stream>> page) {
    beast::flat_buffer buffer(kMaxRelayMessage);
    for (;;) {
        error_code ec;
        // Beast appends to the buffer, so without this the next message would follow the last
        // one's bytes.
        buffer.clear();
        co_await page->ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            // Other errors, an ordinary close among them, end the page without a counter.
            if (page->flooded) Count(&RelayCounters::pingFloods);
            else if (ec == beast::error::timeout) Count(&RelayCounters::closedIdle);
            else if (ec == websocket::error::message_too_big || ec == http::error::buffer_overflow)
                Count(&RelayCounters::oversized);
            co_return;
        }
        // Text ends the connection, while a bad binary message below is only counted and dropped.
        if (page->ws.got_text()) {
            Count(&RelayCounters::textFrames);
            co_return;
        }
        const auto data = buffer.cdata();
        PageRefusal refusal = PageRefusal::None;
        // The span points into buffer, but the result owns its bytes, so the next clear cannot
        // touch them.
        const auto out = page->link->FromPage({static_cast<const char*>(data.data()), data.size()}, Now(), refusal);
        if (!out && refusal != PageRefusal::None) {
            Count(refusal == PageRefusal::Size   ? &RelayCounters::badSize
                  : refusal == PageRefusal::Rate ? &RelayCounters::rateLimited
                                                 : &RelayCounters::unpaired);
            continue;
        }
        // No refusal and nothing to send: the page's keep-alive, which has done its work by being
        // read.
        if (!out) continue;
        // A failed send is a lost datagram, as UDP allows: the page stays open and toUdp does not
        // move.
        page->socket.send_to(asio::buffer(out->datagram), udp::endpoint(asio::ip::address_v4(out->to.address), out->to.port),
                          0, ec);
        if (!ec) Count(&RelayCounters::toUdp);
    }
}

// What reaches the page's socket, for the page when it comes from the service or a phone it knows.
template <class Stream>
asio::awaitable<void> WsRelay::Impl::FromUdp(std::shared_ptr<Page<Stream>> page) {
    std::array<char, kMaxDatagram + 1> datagram;   // one more: a longer datagram shows as too long
    udp::endpoint from;
    while (!page->closing) {
        error_code ec;
        const size_t n = co_await page->socket.async_receive_from(asio::buffer(datagram), from,
                                                               asio::redirect_error(asio::use_awaitable, ec));
        if (page->closing || ec == asio::error::operation_aborted) co_return;
        if (ec || !from.address().is_v4()) continue;   // a port unreachable from an earlier send, say
        auto message = page->link->ToPage({datagram.data(), n}, Endpoint{from.address().to_v4().to_uint(), from.port()});
        // Datagrams of a wrong size end here too, so strangers counts more than unknown senders.
        if (!message) {
            Count(&RelayCounters::strangers);
            continue;
        }
        // The newest datagram is dropped, not the oldest. ToPage has already run, so phones named
        // in it are learned even when the page never sees it.
        if (page->outbox.size() >= config.maxQueued) {
            Count(&RelayCounters::queueFull);
            continue;
        }
        page->outbox.push_back(std::move(*message));
        // Cancelling ends Writer's sleep; if it is busy writing, this does nothing and it finds
        // the message on its next turn.
        page->wake.cancel();
    }
}

// The only coroutine that writes to the stream once the page is accepted, because Beast allows one
// write at a time; others go through the outbox.
template <class Stream>
asio::awaitable<void> WsRelay::Impl::Writer(std::shared_ptr<Page<Stream>> page) {
    while (!page->closing) {
        error_code ec;
        if (page->outbox.empty()) {
            // The timer never expires by itself; only a cancel ends the wait. Its error is
            // ignored, as the loop looks at closing and the outbox again.
            page->wake.expires_at(asio::steady_timer::time_point::max());
            co_await page->wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        // Beast does not copy the bytes, so they must live until the write completes; here they
        // stay in the coroutine's frame. The slot is freed at once, so one message can be in
        // flight beside maxQueued waiting.
        const std::string message = std::move(page->outbox.front());
        page->outbox.pop_front();
        co_await page->ws.async_write(asio::buffer(message), asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return;
        Count(&RelayCounters::toPage);
    }
}

// ---- The relay ---------------------------------------------------------------------------------

std::unique_ptr<WsRelay> WsRelay::Start(const RelayConfig& config, WireKeys keys, std::string& error, Log log) {
    auto impl = std::make_unique<Impl>(config, std::move(keys), std::move(log));
    if (!config.tlsCert.empty() || !config.tlsKey.empty()) {
        if (config.tlsCert.empty() || config.tlsKey.empty()) {
            error = "--tls-cert and --tls-key go together";
            return nullptr;
        }
        error_code ec;
        impl->tls.emplace(asio::ssl::context::tls_server);
        // With these versions off, TLS 1.2 is the oldest a page can use.
        impl->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                               asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                               asio::ssl::context::no_tlsv1_1);
        impl->tls->use_certificate_chain_file(config.tlsCert, ec);
        if (ec) {
            error = "cannot use the certificate " + config.tlsCert + ": " + ec.message();
            return nullptr;
        }
        // Loaded after the certificate, so OpenSSL can reject a key that does not belong to it
        // here rather than at the first handshake.
        impl->tls->use_private_key_file(config.tlsKey, asio::ssl::context::pem, ec);
        if (ec) {
            error = "cannot use the key " + config.tlsKey + ": " + ec.message();
            return nullptr;
        }
    }
    error_code ec;
    const tcp::endpoint at(asio::ip::address_v4(config.listen.address), config.listen.port);
    impl->acceptor.open(at.protocol(), ec);
    // Must precede bind to have effect; it lets a restarted service take the port while old
    // connections linger in TIME_WAIT.
    if (!ec) impl->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) impl->acceptor.bind(at, ec);
    if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = fmt::format("cannot listen for pages on {}:{}: {}", FormatIPv4(config.listen.address), config.listen.port,
                            ec.message());
        return nullptr;
    }
    // The Impl stays at this address when its unique_ptr moves into the WsRelay, so the thread and
    // coroutines can keep the plain pointer.
    Impl* i = impl.get();
    // Spawned before run(), which would return at once if the io_context had no work.
    asio::co_spawn(i->io, i->Accept(), asio::detached);
    i->thread = std::thread([i] { i->io.run(); });
    return std::unique_ptr<WsRelay>(new WsRelay(std::move(impl)));
}

WsRelay::WsRelay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WsRelay::~WsRelay() { Stop(); }

// After the join the thread is no longer joinable, so a second call, or the destructor after Stop,
// returns at once. It must not be called from the Log callback: that runs on the relay's thread,
// which cannot join itself.
void WsRelay::Stop() {
    if (!impl_->thread.joinable()) return;
    impl_->io.stop();
    impl_->thread.join();
}

// Gives the port really bound, which matters when the configured port is 0; an acceptor error
// yields a default Endpoint.
Endpoint WsRelay::LocalEndpoint() const {
    error_code ec;
    const auto at = impl_->acceptor.local_endpoint(ec);
    if (ec) return {};
    return Endpoint{at.address().to_v4().to_uint(), at.port()};
}

RelayCounters WsRelay::Counters() const {
    // Copied under the lock, so the values in one snapshot belong to the same moment.
    std::lock_guard lock(impl_->countersMutex);
    return impl_->counters;
}

}  // namespace ts
