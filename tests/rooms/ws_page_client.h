#pragma once
// A page as the relay sees it, for tests and benchmarks: a WebSocket client on Beast that sends
// and reads the relay's framed datagrams, plus raw TCP for what no browser would send.
#include "platform/net/endpoint.h"
#include "rooms/ws_page_link.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ts::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Framed {
    Endpoint from;   // 0.0.0.0:0: the room service
    std::string datagram;
};

class PageClient {
public:
    // Connects and upgrades; false when the relay refused or closed.
    bool Connect(const Endpoint& relay, std::string origin = "http://127.0.0.1:8080", uint32_t source = 0) {
        boost::system::error_code ec;
        if (source != 0) {
            auto& socket = beast::get_lowest_layer(ws_).socket();
            socket.open(tcp::v4(), ec);
            socket.bind(tcp::endpoint(asio::ip::address_v4(source), 0), ec);
            if (ec) return false;
        }
        beast::get_lowest_layer(ws_).connect(tcp::endpoint(asio::ip::address_v4(relay.address), relay.port), ec);
        if (ec) return false;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ec);   // as a browser's
        ws_.set_option(websocket::stream_base::decorator(
            [origin](websocket::request_type& r) { r.set(beast::http::field::origin, origin); }));
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(3));
        ws_.handshake("127.0.0.1", "/", ec);
        if (ec) return false;
        beast::get_lowest_layer(ws_).expires_never();
        ws_.binary(true);
        const auto hello = Receive();
        if (!hello || !hello->datagram.empty()) return false;
        self_ = hello->from;
        return true;
    }
    const Endpoint& Self() const { return self_; }   // the page's relay endpoint, from the hello

    bool Send(const Endpoint& to, std::string_view datagram) {
        std::string message(kRelayHeader, '\0');
        WriteRelayHeader(to, message.data());
        message += datagram;
        return SendRaw(message);
    }
    bool SendRaw(std::string_view message, bool text = false) {
        boost::system::error_code ec;
        ws_.text(text);
        ws_.write(asio::buffer(message.data(), message.size()), ec);
        ws_.binary(true);
        return !ec;
    }
    // One frame of a fragmented message.
    bool SendPart(std::string_view part, bool last) {
        boost::system::error_code ec;
        ws_.write_some(last, asio::buffer(part.data(), part.size()), ec);
        return !ec;
    }
    bool Ping() {
        boost::system::error_code ec;
        ws_.ping({}, ec);
        return !ec;
    }
    // The next message within `seconds`; nullopt on a timeout (the connection is then spent) or a close.
    std::optional<Framed> Receive(double seconds = 3) {
        beast::flat_buffer buffer;
        boost::system::error_code ec;
        beast::get_lowest_layer(ws_).expires_after(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
        ws_.read(buffer, ec);
        if (ec) {
            closed_ = true;
            return std::nullopt;
        }
        beast::get_lowest_layer(ws_).expires_never();
        const auto data = buffer.cdata();
        const char* bytes = static_cast<const char*>(data.data());
        if (data.size() < kRelayHeader) return std::nullopt;
        return Framed{ReadRelayHeader(bytes), std::string(bytes + kRelayHeader, data.size() - kRelayHeader)};
    }
    // The next message, waiting as long as it takes (for benchmarks: no timer per read).
    bool ReceiveAny() {
        boost::system::error_code ec;
        buffer_.clear();
        ws_.read(buffer_, ec);
        return !ec;
    }
    // The next message from `from`, skipping others, within `seconds`.
    std::optional<std::string> ReceiveFrom(const Endpoint& from, double seconds = 3) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < until) {
            const double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
            auto m = Receive(left);
            if (!m) return std::nullopt;
            if (m->from == from) return m->datagram;
        }
        return std::nullopt;
    }
    // True when the relay closes the connection within `seconds` (messages before are skipped).
    bool ClosedWithin(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        for (;;) {
            beast::flat_buffer buffer;
            boost::system::error_code ec;
            beast::get_lowest_layer(ws_).expires_at(until);
            ws_.read(buffer, ec);
            if (ec) return ec != beast::error::timeout;
        }
    }

private:
    asio::io_context io_;
    websocket::stream<beast::tcp_stream> ws_{io_};
    Endpoint self_;
    beast::flat_buffer buffer_;
    bool closed_ = false;
};

// Raw bytes on a TCP connection: what the relay answers before it closes (at most `seconds`).
inline std::string RawExchange(const Endpoint& relay, std::string_view bytes, double seconds = 3) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    boost::system::error_code ec;
    stream.connect(tcp::endpoint(asio::ip::address_v4(relay.address), relay.port), ec);
    if (ec) return "(no connection)";
    stream.expires_after(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    asio::write(stream, asio::buffer(bytes.data(), bytes.size()), ec);
    std::string answer;
    char chunk[512];
    for (;;) {
        const size_t n = stream.read_some(asio::buffer(chunk), ec);
        answer.append(chunk, n);
        if (ec) break;
    }
    if (ec == beast::error::timeout) answer += "(still open)";
    return answer;
}

}  // namespace ts::test
