#pragma once
// A queue of message texts whose slots keep their storage when emptied, so a steady stream of
// messages costs no heap allocation once the slots have grown. It holds at most `capacity`
// entries; a flood beyond that is dropped and counted rather than grown into.
#include "platform/net/endpoint.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class MessageQueue {
public:
    struct Entry {
        std::string text;
        Endpoint from;    // the sender, for the receive hand-over
        int peer = -1;    // the peer index, for the match logic's inbox
        int kind = 0;     // what the entry is, for a queue that carries several kinds
    };

    explicit MessageQueue(size_t capacity = 1024) : capacity_(capacity) {}

    bool Append(std::string_view text, const Endpoint& from = {}, int peer = -1, int kind = 0);   // false: full, dropped
    size_t Size() const { return count_; }
    bool Empty() const { return count_ == 0; }
    const Entry& operator[](size_t i) const { return slots_[i]; }
    void Clear() { count_ = 0; }                // the slots keep their strings' storage
    void Reserve(size_t entries, size_t textBytes);
    size_t Dropped() const { return dropped_; }

    void Swap(MessageQueue& other) noexcept;

private:
    std::vector<Entry> slots_;
    size_t count_ = 0;
    size_t capacity_;
    size_t dropped_ = 0;
};

}  // namespace ts
