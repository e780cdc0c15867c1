#include "rooms/redis_tables.h"

#include "rooms/instance_message.h"
#include "rooms/quick_match_rule.h"
#include "rooms/room_id.h"
#include "rooms/table_scripts.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/service_reply.h"
#include "twoplayer/wire/wire_numbers.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <iterator>

namespace ts {
namespace {

constexpr uint64_t kSeedRange = 987654321;   // as the in-memory queue draws them
constexpr int kIdCandidates = 4;   // among 31^12 ids a clash is rare, four in a row next to impossible
// The longest request (a room creation: kind, count, three endpoints and its candidates) times
// the requests of one call, with the head: what one call may hand the connection.
static_assert(3 + table_scripts::kBatchHead + RedisTables::kMaxCallRequests * (2 + 3 + kIdCandidates) <=
              RedisConnection::kMaxArgs);
constexpr auto kFirstBackoff = std::chrono::milliseconds(100);
constexpr auto kLastBackoff = std::chrono::milliseconds(2000);

std::string Millis(double seconds) { return std::to_string(quick_match_rule::Millis(seconds)); }

std::string_view Text(const redisReply& r) {
    return r.type == REDIS_REPLY_STRING || r.type == REDIS_REPLY_STATUS ? std::string_view(r.str, r.len) : std::string_view();
}

// One request's answer: at most kMaxWords words split at single spaces; an answer with more is
// no answer (a missing word reads as empty, which no check accepts).
class Words {
public:
    static constexpr size_t kMaxWords = 12;
    explicit Words(std::string_view text) {
        while (count_ <= kMaxWords && !text.empty()) {
            const size_t space = text.find(' ');
            if (count_ < kMaxWords) words_[count_] = text.substr(0, space);
            ++count_;
            text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        }
    }
    bool Fits() const { return count_ <= kMaxWords; }
    size_t Count() const { return count_; }
    std::string_view operator[](size_t i) const { return i < kMaxWords && i < count_ ? words_[i] : std::string_view(); }

private:
    std::string_view words_[kMaxWords];
    size_t count_ = 0;
};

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
    const quick_match_rule::Times times = quick_match_rule::TimesOf(config.quickMatch);
    fixed_.silentDrop = std::to_string(times.silent);
    fixed_.pairingLifetime = std::to_string(times.pairing);
    fixed_.settle = std::to_string(times.settle);
    fixed_.maxRooms = std::to_string(config.rooms.maxRooms);
    fixed_.perAddressRooms = std::to_string(config.rooms.perAddress);
    fixed_.roomLifetime = Millis(config.rooms.lifetime);
    fixed_.perPrefixSearchers = std::to_string(config.quickMatch.perPrefix);
    fixed_.prefixBits = std::to_string(config.quickMatch.prefixBits);
    fixed_.unjoinedLifetime = Millis(config.rooms.unjoinedLifetime);
    fixed_.keptForNew = std::to_string(std::min(config.rooms.keptForNew, config.rooms.maxRooms));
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
    // Loaded at every connect: a restarted Redis has forgotten it.
    const std::string_view load[] = {"SCRIPT", "LOAD", table_scripts::kBatch};
    const RedisReplyPtr r = connection_->Command(load);
    if (!r || r->type != REDIS_REPLY_STRING) {
        error = "Redis at " + DescribeRedisTarget(target_) + " did not load a script: " +
                (r ? std::string(r->str ? r->str : "", r->len) : connection_->Error());
        connection_.reset();
        return false;
    }
    batchSha_ = std::string(r->str, r->len);
    Head();
    return true;
}

// What every call repeats: the script and the batch's common values, once per call.
void RedisTables::Head() {
    head_ = {"EVALSHA", batchSha_, "0", prefix_, fixed_.instance, fixed_.maxSearchers, fixed_.perAddressSearchers,
             fixed_.silentDrop, fixed_.pairingLifetime, fixed_.settle, fixed_.maxRooms, fixed_.perAddressRooms,
             fixed_.roomLifetime, fixed_.perPrefixSearchers, fixed_.prefixBits, fixed_.unjoinedLifetime,
             fixed_.keptForNew, ""};
    static_assert(table_scripts::kBatchHead == 15, "the head above passes the script's fifteen common values");
    headBytes_ = 0;
    for (const std::string& a : head_) headBytes_ += a.size();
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

// One request after the others in args_, into strings that are reused once they have grown.
void RedisTables::Encode(const TableOp& op) {
    const size_t first = used_;
    const auto put = [&](std::string_view v) -> std::string& {
        if (used_ == args_.size()) args_.emplace_back();
        return args_[used_++].assign(v);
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
            put("s"), put("5"), endpoint(op.seen), endpoint(op.reported), address(op.seen.address);
            put(op.acknowledged ? "1" : "0"), number(random_() % kSeedRange);
            break;
        case TableOp::Kind::CreateRoom:
            put("c"), number(3 + kIdCandidates), endpoint(op.seen), endpoint(op.reported), address(op.seen.address);
            for (int i = 0; i < kIdCandidates; ++i) AppendRoomId(put({}), config_.instance, random_());
            break;
        case TableOp::Kind::JoinRoom: put("j"), put("1"), put(op.roomId); break;
        case TableOp::Kind::KeepRoom: put("k"), put("1"), endpoint(op.seen); break;
    }
    size_t bytes = 0;
    for (size_t i = first; i < used_; ++i) bytes += args_[i].size();
    encoded_.push_back({used_, bytes});
}

void RedisTables::Run(std::span<const TableOp> ops, std::vector<TableResult>& results) {
    Start(ops);
    Finish(ops, results);
}

void RedisTables::Start(std::span<const TableOp> ops) {
    InFlight& batch = inFlight_.emplace_back();
    if (ops.empty() || !EnsureConnected()) return;
    if (!SendCalls(ops, batch.calls)) return Lost("cannot queue a command");
    if (!connection_->Flush()) return Lost(connection_->Error());
    batch.connection = connectionCount_;
}

// Appends the batch as script calls of at most kMaxCallRequests requests and kMaxCallBytes of
// arguments each. Every request is encoded first, in order, so its seed or room ids do not
// depend on where the calls are cut.
bool RedisTables::SendCalls(std::span<const TableOp> ops, size_t& calls) {
    used_ = 0;
    encoded_.clear();
    for (const TableOp& op : ops) Encode(op);
    for (size_t first = 0; first < ops.size();) {
        size_t end = first, bytes = headBytes_;
        while (end < ops.size() && end - first < kMaxCallRequests &&
               (end == first || bytes + encoded_[end].bytes <= kMaxCallBytes))
            bytes += encoded_[end++].bytes;
        if (clock_) head_.back() = std::to_string(clock_());
        views_.assign(head_.begin(), head_.end());
        const size_t from = first == 0 ? 0 : encoded_[first - 1].end;
        views_.insert(views_.end(), args_.begin() + static_cast<std::ptrdiff_t>(from),
                      args_.begin() + static_cast<std::ptrdiff_t>(encoded_[end - 1].end));
        // Counted before the append: a call half-queued on a connection that then fails is
        // still one reply the batch cannot read, and the count is only used with the connection.
        callSizes_.push_back(end - first);
        ++calls;
        if (!connection_->Append(views_)) return false;
        first = end;
    }
    return true;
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
        if (skip.connection == connectionCount_ && Connected() && !SkipReplies(skip.calls)) Lost(connection_->Error());
    }
    const InFlight batch = inFlight_.front();
    inFlight_.pop_front();
    reading_.assign(callSizes_.begin(), callSizes_.begin() + static_cast<std::ptrdiff_t>(batch.calls));
    callSizes_.erase(callSizes_.begin(), callSizes_.begin() + static_cast<std::ptrdiff_t>(batch.calls));
    // Sent on a connection lost since: those replies are gone, the requests get "-98".
    if (batch.connection == 0 || batch.connection != connectionCount_ || !Connected()) return;
    bool flushed = false;
    size_t first = 0;
    for (const size_t size : reading_) {
        const RedisReplyPtr reply = connection_->Read();
        if (!reply) return Lost(connection_->Error());
        // Not the ops it was started with: what lies past them answers nobody.
        const size_t from = std::min(first, ops.size()), to = std::min(first + size, ops.size());
        ReadCall(ops.subspan(from, to - from), *reply, std::span(results).subspan(from, to - from), flushed);
        first += size;
    }
    if (flushed) Lost("its scripts were flushed");
}

// One script call's answers. An error answers its requests only ("-98"): a Redis still loading,
// out of memory, or one whose scripts were flushed (then they are loaded again on a new
// connection); an answer missing or of the wrong shape is no answer for its request.
void RedisTables::ReadCall(std::span<const TableOp> ops, const redisReply& reply, std::span<TableResult> results,
                           bool& flushed) {
    if (reply.type == REDIS_REPLY_ERROR) {
        flushed = flushed || std::string_view(reply.str, reply.len).starts_with("NOSCRIPT");
        return;
    }
    if (reply.type != REDIS_REPLY_ARRAY) return;
    for (size_t i = 0; i < ops.size() && i < reply.elements; ++i) {
        const redisReply* answer = reply.element[i];
        if (answer && answer->type == REDIS_REPLY_STRING) Read(ops[i], Text(*answer), results[i]);
    }
}

void RedisTables::Read(const TableOp& op, std::string_view answer, TableResult& result) {
    using Status = TableResult::Status;
    const Words w(answer);
    result.status = Status::Unavailable;   // anything we cannot read is treated as no answer
    if (!w.Fits()) return;
    const std::string_view status = w[0];
    if (op.kind == TableOp::Kind::CreateRoom) {
        if (status == "full") result.status = Status::Full;
        if (status == "created" && IsRoomIdText(w[1])) {
            result.status = Status::Created;
            result.roomId = std::string(w[1]);
        }
        return;
    }
    if (op.kind == TableOp::Kind::KeepRoom) {
        if (status == "kept") result.status = Status::Kept;
        if (status == "none") result.status = Status::NotFound;
        return;
    }
    if (op.kind == TableOp::Kind::JoinRoom) {
        if (status == "none") result.status = Status::NotFound;
        if (status != "found") return;
        const auto owner = ParseEndpointText(w[1]), reported = ParseEndpointText(w[2]);
        const auto instance = ParseInt(w[3], 0, 999999);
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
        const auto own = ReadPairing(w[1], w[2], w[3], w[4]);
        if (!own) return;
        result.status = Status::Paired;
        result.pairing = *own;
        made = 5;
    }
    if (result.status == Status::Unavailable || w.Count() < made + 7) return;
    const auto host = ParseEndpointText(w[made]), guest = ParseEndpointText(w[made + 1]);
    const auto pairing = ReadPairing("0", w[made + 6], w[made + 4], w[made + 5]);
    if (!host || !guest || !pairing) return;
    const std::string& here = fixed_.instance;
    result.madePair = true;
    result.host = *host;
    result.guest = *guest;
    result.seed = pairing->seed;
    result.madePairing = *pairing;
    result.hostIsHere = w[made + 2] == here;
    result.guestIsHere = w[made + 3] == here;
}

int RedisTables::AnswerDescriptor() const {
    if (inFlight_.empty() || !Connected() || connection_->Buffered()) return -1;
    return connection_->Descriptor();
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
