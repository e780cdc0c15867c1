#pragma once
// Network on real sockets: a UdpSocket, its ReceiveLoop and the system's name lookup.
#include "platform/net/network.h"
#include "platform/net/udp_socket.h"

#include <memory>
#include <optional>

namespace ts {

class UdpNetwork : public Network {
public:
    ~UdpNetwork() override { Close(); }

    std::optional<uint32_t> Resolve(const std::string& host) override;
    uint32_t OwnAddress() override;
    bool Open(const Endpoint& local, Handler onDatagram, std::string& error) override;
    std::optional<Endpoint> LocalEndpoint() const override;
    bool Send(const Endpoint& to, std::span<const char> datagram) override;
    void Close() override;
    bool IsOpen() const override { return socket_.has_value(); }

private:
    std::optional<UdpSocket> socket_;
    std::unique_ptr<ReceiveLoop> loop_;   // declared after socket_: stopped before it closes
};

}  // namespace ts
