#pragma once
// Network for tests: answers scripted, datagrams recorded, arrivals delivered by the test. The
// handler runs on the thread that calls Deliver, so a state machine is tested without threads.
#include "platform/net/network.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ts {

class RecordingNetwork : public Network {
public:
    struct Sent {
        Endpoint to;
        std::string datagram;
    };

    // Script.
    void SetHost(const std::string& host, uint32_t address);   // Resolve(host) answers address
    void SetOwnAddress(uint32_t address) { ownAddress_ = address; }
    void SetPortInUse(uint16_t port) { portsInUse_.insert(port); }   // Open on it fails: "address in use"
    // Held by another socket for a moment: the next `opens` Opens on it fail as in use.
    void SetPortBusyFor(uint16_t port, int opens) { busyOpens_[port] = opens; }
    void SetChosenPort(uint16_t port) { chosenPort_ = port; }        // what Open with port 0 binds
    // A network that never waits (a browser's): Resolve answers nullopt for the first `asks`
    // calls, as while its connection opens, then as scripted.
    void SetAnswersAtOnce(int asks) { answersAtOnce_ = true, unknownAsks_ = asks; }
    bool ResolvedOffTheCallingThread() const;   // a Resolve ran on another thread than the first

    // Arrivals: calls the handler now, as the receive thread would; false when not open.
    bool Deliver(std::string_view datagram, const Endpoint& from);

    // Record.
    std::vector<Sent> TakeSent();                 // everything sent since the last call
    int ResolveCalls() const;
    int OpenCalls() const { return openCalls_; }

    std::optional<uint32_t> Resolve(const std::string& host) override;
    uint32_t OwnAddress() override { return ownAddress_; }
    bool Open(const Endpoint& local, Handler onDatagram, std::string& error) override;
    std::optional<Endpoint> LocalEndpoint() const override;
    bool Send(const Endpoint& to, std::span<const char> datagram) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool AnswersAtOnce() const override { return answersAtOnce_; }

private:
    mutable std::mutex mutex_;   // Resolve may be asked from a worker thread
    std::map<std::string, uint32_t> hosts_;
    int resolveCalls_ = 0;
    bool answersAtOnce_ = false;
    int unknownAsks_ = 0;
    std::optional<std::thread::id> resolveThread_;
    bool resolvedElsewhere_ = false;
    uint32_t ownAddress_ = 0x0A000005u;   // 10.0.0.5
    std::set<uint16_t> portsInUse_;
    std::map<uint16_t, int> busyOpens_;
    uint16_t chosenPort_ = 50000;
    int openCalls_ = 0;
    bool open_ = false;
    Endpoint local_;
    Handler handler_;
    std::vector<Sent> sent_;
};

}  // namespace ts
