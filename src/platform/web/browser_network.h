#pragma once
// The network in a browser, which cannot send UDP datagrams: every question is answered with
// "none", so two-player play reports the service as out of reach instead of trying.
#include "platform/net/network.h"

namespace ts {

class BrowserNetwork : public Network {
public:
    std::optional<uint32_t> Resolve(const std::string&) override { return std::nullopt; }
    uint32_t OwnAddress() override { return 0; }
    bool Open(const Endpoint&, Handler, std::string& error) override {
        error = "a browser cannot send UDP datagrams";
        return false;
    }
    std::optional<Endpoint> LocalEndpoint() const override { return std::nullopt; }
    bool Send(const Endpoint&, std::span<const char>) override { return false; }
    void Close() override {}
    bool IsOpen() const override { return false; }
};

}  // namespace ts
