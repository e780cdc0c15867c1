#include "rooms/redis_tables.h"

#include "rooms/instance_message.h"
#include "rooms/table_scripts.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/wire_numbers.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace ts {
namespace {

constexpr uint64_t kSeedRange = 987654321;   // as the in-memory queue draws them
constexpr int kIdCandidates = 16;
constexpr auto kFirstBackoff = std::chrono::milliseconds(100);
constexpr auto kLastBackoff = std::chrono::milliseconds(2000);

std::string Millis(double seconds) { return std::to_string(static_cast<int64_t>(seconds * 1000)); }

std::string_view Text(const redisReply& r) {
    return r.type == REDIS_REPLY_STRING || r.type == REDIS_REPLY_STATUS ? std::string_view(r.str, r.len) : std::string_view();
}

// The element i of an array reply as text; empty when it is missing or not text.
std::string_view Element(const redisReply& r, size_t i) {
    return r.type == REDIS_REPLY_ARRAY && i < r.elements && r.element[i] ? Text(*r.element[i]) : std::string_view();
}

std::optional<SharedPairing> ReadPairing(std::string_view index, std::string_view seed, std::string_view ep0,
                                         std::string_view ep1) {
    const auto first = ParseEndpointText(ep0), second = ParseEndpointText(ep1);
    if (!first || !second || (index != "0" && index != "1") || !IsSeedText(seed)) return std::nullopt;
    return SharedPairing{index == "1" ? 1 : 0, std::string(seed), {*first, *second}};
}

}  // namespace

RedisTables::RedisTables(const RedisTarget& target, const RoomServiceConfig& config, std::function<uint64_t()> random,
                         Log log)
    : target_(target), config_(config), random_(std::move(random)), log_(std::move(log)), prefix_(kRedisKeyPrefix) {
    fixed_.instance = std::to_string(config.instance);
    fixed_.maxSearchers = std::to_string(config.quickMatch.maxSearchers);
    fixed_.perAddressSearchers = std::to_string(config.quickMatch.perAddress);
    fixed_.silentDrop = Millis(config.quickMatch.silentDrop);
    fixed_.pairingLifetime = Millis(config.quickMatch.pairingLifetime);
    fixed_.maxRooms = std::to_string(config.rooms.maxRooms);
    fixed_.perAddressRooms = std::to_string(config.rooms.perAddress);
    fixed_.roomLifetime = Millis(config.rooms.lifetime);
}

std::unique_ptr<RedisTables> RedisTables::Open(const RedisTarget& target, const RoomServiceConfig& config,
                                               std::function<uint64_t()> random, std::string& error, Log log) {
    std::unique_ptr<RedisTables> tables(new RedisTables(target, config, std::move(random), std::move(log)));
    if (!tables->Connect(error)) return nullptr;
    return tables;
}

bool RedisTables::Connect(std::string& error) {
    connection_ = RedisConnection::Open(target_, error);
    if (!connection_) return false;
    ++connectionCount_;
    // Loaded at every connect: a restarted Redis has forgotten them.
    for (auto [script, sha] : {std::pair{table_scripts::kSearch, &searchSha_}, std::pair{table_scripts::kCreateRoom, &createSha_},
                               std::pair{table_scripts::kJoinRoom, &joinSha_}}) {
        const std::string_view load[] = {"SCRIPT", "LOAD", script};
        const RedisReplyPtr r = connection_->Command(load);
        if (!r || r->type != REDIS_REPLY_STRING) {
            error = "Redis at " + DescribeRedisTarget(target_) + " did not load a script: " +
                    (r ? std::string(r->str ? r->str : "", r->len) : connection_->Error());
            connection_.reset();
            return false;
        }
        *sha = std::string(r->str, r->len);
    }
    return true;
}

void RedisTables::Lost(const std::string& why) {
    if (connection_ && log_) log_("redis lost: " + why);
    connection_.reset();
    nextAttempt_ = Clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, kLastBackoff);
}

bool RedisTables::EnsureConnected() {
    if (Connected()) return true;
    if (connection_) Lost(connection_->Error());
    if (Clock::now() < nextAttempt_) return false;
    std::string error;
    if (!Connect(error)) {
        nextAttempt_ = Clock::now() + backoff_;
        backoff_ = std::min(backoff_ * 2, kLastBackoff);
        return false;
    }
    backoff_ = kFirstBackoff;
    if (log_) log_("redis connected " + DescribeRedisTarget(target_));
    return true;
}

// Into the strings of a reused vector: once they have grown, a batch allocates nothing here.
void RedisTables::Arguments(const TableOp& op, std::vector<std::string>& args) {
    size_t n = 0;
    const auto put = [&](std::string_view v) -> std::string& {
        if (n == args.size()) args.emplace_back();
        return args[n++].assign(v);
    };
    const auto endpoint = [&](const Endpoint& e) { AppendEndpointText(put({}), e); };
    const auto address = [&](uint32_t a) {
        std::string& s = put({});
        s.resize(16);
        s.resize(FormatIPv4(a, s.data()));
    };
    const auto number = [&](uint64_t v) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        put({digits, static_cast<size_t>(end - digits)});
    };
    switch (op.kind) {
        case TableOp::Kind::Search:
            put("EVALSHA"), put(searchSha_), put("0"), put(prefix_), endpoint(op.seen), endpoint(op.reported);
            address(op.seen.address), put(op.acknowledged ? "1" : "0"), put(fixed_.instance);
            number(random_() % kSeedRange), put(fixed_.maxSearchers), put(fixed_.perAddressSearchers);
            put(fixed_.silentDrop), put(fixed_.pairingLifetime);
            break;
        case TableOp::Kind::CreateRoom:
            put("EVALSHA"), put(createSha_), put("0"), put(prefix_), endpoint(op.seen), endpoint(op.reported);
            address(op.seen.address), put(fixed_.instance), put(fixed_.maxRooms), put(fixed_.perAddressRooms);
            put(fixed_.roomLifetime);
            for (int i = 0; i < kIdCandidates; ++i) put(fmt::format("{}.{:06}", config_.instance, random_() % 1000000));
            break;
        case TableOp::Kind::JoinRoom:
            put("EVALSHA"), put(joinSha_), put("0"), put(prefix_), put(op.roomId), put(fixed_.roomLifetime);
            break;
    }
    args.resize(n);
}

void RedisTables::Run(std::span<const TableOp> ops, std::vector<TableResult>& results) {
    Start(ops);
    Finish(ops, results);
}

void RedisTables::Start(std::span<const TableOp> ops) {
    InFlight& batch = inFlight_.emplace_back();
    batch.replies = ops.size();
    if (ops.empty() || !EnsureConnected()) return;
    if (args_.size() < ops.size()) args_.resize(ops.size());
    for (size_t i = 0; i < ops.size(); ++i) {
        Arguments(ops[i], args_[i]);
        views_.assign(args_[i].begin(), args_[i].end());
        if (!connection_->Append(views_)) return Lost("cannot queue a command");
    }
    if (!connection_->Flush()) return Lost(connection_->Error());
    batch.connection = connectionCount_;
}

// Reads and drops replies that no batch waits for; false when the connection failed.
bool RedisTables::SkipReplies(size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!connection_->Read()) return false;
    return true;
}

void RedisTables::Finish(std::span<const TableOp> ops, std::vector<TableResult>& results) {
    results.assign(ops.size(), TableResult{});
    if (inFlight_.empty()) Start(ops);   // a caller that skipped Start gets it done here
    while (inFlight_.front().discard) {
        const InFlight skip = inFlight_.front();
        inFlight_.pop_front();
        if (inFlight_.empty()) Start(ops);
        if (skip.connection == connectionCount_ && Connected() && !SkipReplies(skip.replies)) Lost(connection_->Error());
    }
    const InFlight batch = inFlight_.front();
    inFlight_.pop_front();
    // Sent on a connection lost since: those replies are gone, the requests get "-98".
    if (batch.connection == 0 || batch.connection != connectionCount_ || !Connected()) return;
    bool flushed = false;
    for (size_t i = 0; i < ops.size() && i < batch.replies; ++i) {
        const RedisReplyPtr reply = connection_->Read();
        if (!reply) return Lost(connection_->Error());
        // An error answers this request only ("-98"): a Redis still loading, out of memory, or one
        // whose scripts were flushed (then they are loaded again on a new connection).
        if (reply->type == REDIS_REPLY_ERROR) {
            flushed = flushed || std::string_view(reply->str, reply->len).starts_with("NOSCRIPT");
            continue;
        }
        Read(ops[i], *reply, results[i]);
    }
    // Not the ops it was started with: the replies left over must not answer the next batch.
    if (batch.replies > ops.size() && !SkipReplies(batch.replies - ops.size())) return Lost(connection_->Error());
    if (flushed) Lost("its scripts were flushed");
}

void RedisTables::Read(const TableOp& op, const redisReply& r, TableResult& result) {
    using Status = TableResult::Status;
    const std::string_view status = Element(r, 0);
    result.status = Status::Unavailable;   // anything we cannot read is treated as no answer
    if (op.kind == TableOp::Kind::CreateRoom) {
        if (status == "full") result.status = Status::Full;
        if (status == "created" && IsRoomIdText(Element(r, 1))) {
            result.status = Status::Created;
            result.roomId = std::string(Element(r, 1));
        }
        return;
    }
    if (op.kind == TableOp::Kind::JoinRoom) {
        if (status == "none") result.status = Status::NotFound;
        if (status != "found") return;
        const auto owner = ParseEndpointText(Element(r, 1)), reported = ParseEndpointText(Element(r, 2));
        const auto instance = ParseInt(Element(r, 3), 0, 999999);
        if (!owner || !reported || !instance) return;
        result = {};
        result.status = Status::Found;
        result.owner = *owner;
        result.ownerReported = *reported;
        result.ownerInstance = *instance;
        return;
    }
    size_t made = 1;
    if (status == "full") return void(result.status = Status::Full);
    if (status == "waiting") result.status = Status::Waiting;
    if (status == "searching") result.status = Status::Searching;
    if (status == "paired") {
        const auto own = ReadPairing(Element(r, 1), Element(r, 2), Element(r, 3), Element(r, 4));
        if (!own) return;
        result.status = Status::Paired;
        result.pairing = *own;
        made = 5;
    }
    if (result.status == Status::Unavailable || r.elements < made + 7) return;
    const auto host = ParseEndpointText(Element(r, made)), guest = ParseEndpointText(Element(r, made + 1));
    const auto pairing = ReadPairing("0", Element(r, made + 6), Element(r, made + 4), Element(r, made + 5));
    if (!host || !guest || !pairing) return;
    const std::string here = std::to_string(config_.instance);
    result.madePair = true;
    result.host = *host;
    result.guest = *guest;
    result.seed = pairing->seed;
    result.madePairing = *pairing;
    result.hostIsHere = Element(r, made + 2) == here;
    result.guestIsHere = Element(r, made + 3) == here;
}

bool RedisTables::Notify(int instance, std::string_view message) {
    if (!EnsureConnected()) return false;
    const std::string channel = InstanceChannel(instance);
    const std::string_view publish[] = {"PUBLISH", channel, message};
    if (!inFlight_.empty()) {
        // Batches are in flight: their replies come first, so this one is read and dropped later.
        if (!connection_->Append(publish) || !connection_->Flush()) {
            Lost(connection_->Error());
            return false;
        }
        inFlight_.push_back({1, connectionCount_, true});
        return true;
    }
    const RedisReplyPtr r = connection_->Command(publish);
    if (!r) {
        Lost(connection_->Error());
        return false;
    }
    return r->type == REDIS_REPLY_INTEGER;
}

}  // namespace ts
