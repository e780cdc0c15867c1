#pragma once
// Generation-checked handles: a Ref to a destroyed object reads as empty, even after its slot
// has been reused by a newer object.
#include <cassert>
#include <cstdint>
#include <vector>

namespace ts {

struct Handle {
    uint32_t index = 0;        // 0 is never a live slot
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const Handle&) const = default;
};

class SlotTable {
public:
    SlotTable() { slots_.push_back({nullptr, 0}); }
    Handle Add(void* p);
    void Kill(Handle h) { if (Valid(h)) slots_[h.index].ptr = nullptr; }   // reads empty from now on
    void Release(Handle h);                                                  // slot may be reused
    void* Get(Handle h) const {
        if (h.index == 0 || h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.ptr : nullptr;
    }

    static SlotTable*& Current() { static SlotTable* current = nullptr; return current; }

private:
    bool Valid(Handle h) const { return h.index != 0 && h.index < slots_.size() && slots_[h.index].generation == h.generation; }
    struct Slot { void* ptr; uint32_t generation; };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

inline Handle SlotTable::Add(void* p) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({nullptr, 1});
    }
    slots_[index].ptr = p;
    return {index, slots_[index].generation};
}

inline void SlotTable::Release(Handle h) {
    if (!Valid(h)) return;
    slots_[h.index].ptr = nullptr;
    slots_[h.index].generation++;
    free_.push_back(h.index);
}

}  // namespace ts
