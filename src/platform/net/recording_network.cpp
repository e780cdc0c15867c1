// The network tests script: answers chosen, datagrams recorded.
#include "platform/net/recording_network.h"

#include <utility>

namespace ts {

void RecordingNetwork::SetHost(const std::string& host, uint32_t address) {
    std::lock_guard lock(mutex_);
    hosts_[host] = address;
}

// The lock covers the counters and thread record as well as the hosts, since calls may come from
// several threads.
std::optional<uint32_t> RecordingNetwork::Resolve(const std::string& host) {
    std::lock_guard lock(mutex_);
    ++resolveCalls_;
    // The first caller's thread is the reference; one later call from another thread sets the flag
    // for good.
    if (!resolveThread_) resolveThread_ = std::this_thread::get_id();
    else if (*resolveThread_ != std::this_thread::get_id()) resolvedElsewhere_ = true;
    // The last operand counts down as it is tested: after SetAnswersAtOnce(2), two calls answer
    // nullopt, even for dotted text, and the third goes on.
    if (answersAtOnce_ && unknownAsks_ > 0 && unknownAsks_--) return std::nullopt;
    if (const auto dotted = ParseIPv4(host)) return dotted;
    const auto it = hosts_.find(host);
    if (it == hosts_.end()) return std::nullopt;
    return it->second;
}

// The asking thread counts too: a single Resolve on a worker gives true when the test's thread
// asks. Without any Resolve the answer is false.
bool RecordingNetwork::ResolvedOffTheCallingThread() const {
    std::lock_guard lock(mutex_);
    return resolvedElsewhere_ || (resolveThread_ && *resolveThread_ != std::this_thread::get_id());
}

int RecordingNetwork::ResolveCalls() const {
    std::lock_guard lock(mutex_);
    return resolveCalls_;
}

// Failed attempts are counted too, and the earlier binding is closed first, so a failed Open
// leaves the network closed.
bool RecordingNetwork::Open(const Endpoint& local, Handler onDatagram, std::string& error) {
    ++openCalls_;
    Close();
    // A reference, so the countdown below is kept in the map; a port never scripted starts at 0.
    int& busy = busyOpens_[local.port];
    if (portsInUse_.count(local.port) || busy > 0) {
        if (busy > 0) --busy;
        // The reason must end with kAddressInUse, because PortWasBusy compares the end of the
        // text.
        error = "cannot bind " + FormatIPv4(local.address) + ":" + std::to_string(local.port) + ": " + std::string(kAddressInUse);
        return false;
    }
    open_ = true;
    local_ = {local.address, local.port ? local.port : chosenPort_};
    handler_ = std::move(onDatagram);
    return true;
}

std::optional<Endpoint> RecordingNetwork::LocalEndpoint() const {
    if (!open_) return std::nullopt;
    return local_;
}

bool RecordingNetwork::Send(const Endpoint& to, std::span<const char> datagram) {
    // A refused datagram is not recorded, so TakeSent returns only those for which Send gave true.
    if (!open_ || datagram.size() > kMaxDatagram || to.port == 0) return false;
    sent_.push_back({to, std::string(datagram.data(), datagram.size())});
    return true;
}

void RecordingNetwork::Close() {
    open_ = false;
    handler_ = nullptr;
}

bool RecordingNetwork::Deliver(std::string_view datagram, const Endpoint& from) {
    if (!open_ || !handler_ || datagram.size() > kMaxDatagram) return false;
    handler_(std::span<const char>(datagram.data(), datagram.size()), from);
    return true;
}

std::vector<RecordingNetwork::Sent> RecordingNetwork::TakeSent() { return std::exchange(sent_, {}); }

}  // namespace ts
