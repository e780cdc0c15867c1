/*
 * Fills, presizes and exchanges reusable message slots; count_ marks how many are live, and slots
 * past it may hold stale entries.
 */
#include "twoplayer/message_queue.h"

#include <utility>

namespace ts {

bool MessageQueue::Append(std::string_view text, const Endpoint& from, int peer, int kind) {
    if (count_ >= capacity_) {
        ++dropped_;
        return false;
    }
    if (count_ == slots_.size()) slots_.emplace_back();
    // A reused slot still holds its old entry, so every field is overwritten.
    Entry& e = slots_[count_++];
    e.text.assign(text.data(), text.size());
    e.from = from;
    e.peer = peer;
    e.kind = kind;
    return true;
}

void MessageQueue::Reserve(size_t entries, size_t textBytes) {
    if (entries > capacity_) entries = capacity_;
    while (slots_.size() < entries) slots_.emplace_back();
    for (Entry& e : slots_) e.text.reserve(textBytes);
}

void MessageQueue::Swap(MessageQueue& other) noexcept {
    // Capacity and the drop tally stay with each queue.
    std::swap(slots_, other.slots_);
    std::swap(count_, other.count_);
}

}  // namespace ts
