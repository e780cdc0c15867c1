#pragma once
// The room service's tables kept outside the process, shared by every instance that uses them:
// the requests that need them are collected during a batch and run together, so one round trip
// serves a whole batch.
#include "platform/net/endpoint.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct TableOp {
    enum class Kind { Search, CreateRoom, JoinRoom, KeepRoom };   // KeepRoom: the owner answered our ask
    Kind kind = Kind::Search;
    Endpoint seen, reported;         // the requester as the service saw it and as it reported itself
    bool acknowledged = false;       // Search: "001A" rather than "000"
    std::string roomId;              // JoinRoom: as the table keeps it
};

// A pairing: the two listed endpoints, the seed and who is index 0.
struct SharedPairing {
    int myIndex = 0;
    std::string seed;
    Endpoint listed[2];
};

struct TableResult {
    enum class Status { Unavailable, Full, Waiting, Searching, Paired, Created, Found, NotFound, Kept };
    Status status = Status::Unavailable;
    SharedPairing pairing;           // Paired: the requester's own
    // A pairing made by this request: both searchers as the service saw them (host is index 0),
    // and for each whether it talks to this instance. The instance of one that does not has
    // already been told through its channel.
    bool madePair = false;
    Endpoint host, guest;
    std::string seed;
    SharedPairing madePairing;       // myIndex unused
    bool hostIsHere = false, guestIsHere = false;
    std::string roomId;              // Created
    Endpoint owner, ownerReported;   // Found
    int ownerInstance = 0;           // Found: the instance that talks to the owner
};

class SharedTables {
public:
    virtual ~SharedTables() = default;
    // One result per op, in order. Unavailable for every op the store could not answer.
    virtual void Run(std::span<const TableOp> ops, std::vector<TableResult>& results) = 0;
    // The same in two steps, so the store works on one batch while the next is read: Start
    // sends ops without waiting; Finish waits for the results of the oldest batch started (the
    // same ops). A store that cannot overlap does it all in Finish.
    virtual void Start(std::span<const TableOp> ops) { (void)ops; }
    virtual void Finish(std::span<const TableOp> ops, std::vector<TableResult>& results) { Run(ops, results); }
    // Where the answers of what was started begin to arrive, so a caller can wait for them
    // without holding what Finish needs: a descriptor to poll, or -1 when there is nothing to
    // wait for there (nothing in flight, answers already read in, or a store that cannot overlap).
    virtual int AnswerDescriptor() const { return -1; }
    // Hands message to the instance's channel; false when the store cannot be reached.
    virtual bool Notify(int instance, std::string_view message) = 0;
    virtual int Instance() const = 0;
};

}  // namespace ts
